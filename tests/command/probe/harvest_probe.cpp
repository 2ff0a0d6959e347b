// The program's harvest command pointed at loopback services, for the tests that stop or
// kill it from outside: the program's own start of the command, with the addresses the
// test gives in front of the command's arguments:
//   harvest_probe <search host> <program folder> harvest-arguments...

#include <QCoreApplication>

#include <iostream>

#include "app/command/harvest_command.h"
#include "platform/file_io.h"
#include "platform/http_transport.h"
#include "platform/stop_requests.h"

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    const QCoreApplication core(argc, argv);
    platform::init_http();
    platform::watch_stop_requests();
    app::AppConfig config;
    config.run.engine_services = {{"baidu", "http://" + std::string(argv[1])}};
    config.run.program_dir = platform::from_native_path(argv[2]);
    std::vector<std::string> arguments(argv + 3, argv + argc);
    return app::command::harvest_command(
        arguments, config,
        {.out = std::cout, .err = std::cerr, .terminal = platform::output_is_terminal(), .stop_requested = [] {
             return platform::stop_requested();
         }});
}
