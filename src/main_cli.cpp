// siteharvest-cli.exe, the Windows console program: cmd, PowerShell and the task
// scheduler wait for a console program and get its output, which they do not for the
// window program siteharvest.exe.

#include "app/startup/application.h"
#include "platform/process_end.h"

int main(int argc, char** argv) {
    return platform::end_process(app::run_without_window(argc, argv));
}
