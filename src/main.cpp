#include "app/application.h"

int main(int argc, char** argv) {
    app::run_application(argc, argv);
}
