// siteharvest-cli.exe, the Windows console program: cmd, PowerShell and the task
// scheduler wait for a console program and get its output, which they do not for the
// window program siteharvest.exe.

#include "app/startup/application.h"

int main(int argc, char** argv) {
    return app::run_without_window(argc, argv);
}
