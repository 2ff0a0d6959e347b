#include "app/startup/application.h"

int main(int argc, char** argv) {
    return app::run_application(argc, argv);
}
