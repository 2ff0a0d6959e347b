#include "app/startup/application.h"
#include "platform/process_end.h"

// Runs the window program and passes its exit code to end_process.
int main(int argc, char** argv) {
    return platform::end_process(app::run_application(argc, argv));
}
