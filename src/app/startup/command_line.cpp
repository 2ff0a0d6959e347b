#include "app/startup/command_line.h"

#include "app/startup/app_identity.h"

#include <array>
#include <string_view>

#include "app/command/harvest_options.h"
#include "platform/program_folder.h"
#include "results/program_files.h"
#include "text/code_page.h"

namespace app {

namespace {

// Qt's own options of a window program, with the value each takes; they reach Qt.
bool is_qt_option(std::string_view argument, bool& takes_value) {
    static constexpr std::array<std::string_view, 11> with_value = {
        "-platform", "-platformpluginpath", "-platformtheme", "-plugin",  "-qwindowgeometry", "-qwindowicon",
        "-qwindowtitle", "-style", "-stylesheet", "-display", "-geometry"};
    static constexpr std::array<std::string_view, 4> alone = {"-reverse", "-widgetcount", "-nograb", "-dograb"};
    if (argument.starts_with("--"))
        argument.remove_prefix(1);
    for (std::string_view option : with_value)
        if (argument == option || (argument.starts_with(option) && argument.substr(option.size()).starts_with('=')))
            return takes_value = argument == option, true;
    for (std::string_view option : alone)
        if (argument == option)
            return takes_value = false, true;
    return false;
}

// Printed to a terminal, so UTF-8 rather than the window's GBK.
std::string usage() {
    namespace files = results::program_files;
    return "用法：siteharvest [--help | --version | --read-page 文件 [--engine 搜索引擎] | harvest 选项… | check 选项…]\n"
           "长尾关键词网址采集工具：根据关键词采集搜索引擎结果中的网址。\n"
           "不带参数时打开主窗口。\n"
           "\n"
           "  -h, --help   显示本说明\n"
           "  --version    显示版本号\n"
           "  --read-page 文件 [--engine 搜索引擎]\n"
           "               读取从浏览器保存的结果页，列出页面类别和每个条目（名次、网址、标题、链接）；\n"
           "               搜索引擎：" + command::engine_names() + "、generic（通用）\n"
           "  harvest 选项…  不打开窗口采集，写入输出文件；选项见 siteharvest harvest --help\n"
           "  check 选项…    不打开窗口检测网站（状态、标题、建站程序、备案号）；选项见 siteharvest check --help\n"
           "\n" +
           text::ansi_to_utf8(files::exclusion()) + " 和 " + text::ansi_to_utf8(files::results_pattern()) +
           " 放在程序所在的文件夹；该文件夹不可写时，\n"
           "放在 ";
}

} // namespace

std::optional<int> handle_command_line(const std::vector<std::string>& arguments, std::ostream& out,
                                       std::ostream& err) {
    // Commands that answer on their own.
    if (!arguments.empty() && (arguments[0] == "harvest" || arguments[0] == "check"))
        return std::nullopt;
    for (const std::string& argument : arguments)
        if (argument == "--read-page")
            return std::nullopt;
    if (arguments.size() != 1 || (arguments[0] != "--version" && arguments[0] != "--help" && arguments[0] != "-h")) {
        // The window starts with Qt's own options only; anything else is a mistake.
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            bool takes_value = false;
            if (is_qt_option(arguments[i], takes_value)) {
                i += takes_value ? 1 : 0;
                continue;
            }
            err << "siteharvest：未知的" << (arguments[i].starts_with('-') ? "选项" : "命令") << "：" << arguments[i]
                << "\n\n"
                << usage() << platform::user_data_folder_hint() << "。\n";
            return EXIT_USAGE;
        }
        return std::nullopt;
    }
    if (arguments[0] == "--version") {
        out << "siteharvest " << application_version() << '\n';
        return EXIT_DONE;
    }
    if (arguments[0] == "--help" || arguments[0] == "-h") {
        out << usage() << platform::user_data_folder_hint() << "。\n";
        return EXIT_DONE;
    }
    return std::nullopt;
}

} // namespace app
