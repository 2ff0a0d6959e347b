#include "app/startup/command_line.h"

#include "app/startup/app_identity.h"
#include "platform/program_folder.h"
#include "results/program_files.h"
#include "text/code_page.h"

namespace app {

namespace {

// Printed to a terminal, so UTF-8 rather than the window's GBK.
std::string usage() {
    namespace files = results::program_files;
    return "用法：siteharvest [--help | --version | --read-page 文件 [--engine 搜索引擎] | harvest 选项…]\n"
           "长尾关键词网址采集工具：根据关键词采集百度搜索结果中的网址。\n"
           "不带参数时打开主窗口。\n"
           "\n"
           "  -h, --help   显示本说明\n"
           "  --version    显示版本号\n"
           "  --read-page 文件 [--engine 搜索引擎]\n"
           "               读取从浏览器保存的结果页，列出页面类别和每个条目（名次、网址、标题、链接）；\n"
           "               搜索引擎：baidu（百度，默认）、sogou（搜狗）、360（360搜索）、shenma（神马）、bing（必应）\n"
           "  harvest 选项…  不打开窗口采集，写入输出文件；选项见 siteharvest harvest --help\n"
           "\n" +
           text::ansi_to_utf8(files::exclusion()) + " 和 " + text::ansi_to_utf8(files::results_pattern()) +
           " 放在程序所在的文件夹；该文件夹不可写时，\n"
           "放在 ";
}

} // namespace

std::optional<int> handle_command_line(const std::vector<std::string>& arguments, std::ostream& out) {
    if (arguments.size() != 1)
        return std::nullopt;
    if (arguments[0] == "--version") {
        out << "siteharvest " << application_version() << '\n';
        return 0;
    }
    if (arguments[0] == "--help" || arguments[0] == "-h") {
        out << usage() << platform::user_data_folder_hint() << "。\n";
        return 0;
    }
    return std::nullopt;
}

} // namespace app
