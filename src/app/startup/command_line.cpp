/*
 * Decides, before any window exists, what the command line asks for. It registers the program's
 * own options and Qt's window options with one parser, so Qt's options count as known. It then
 * sorts the arguments: a command, --read-page, a lone --help or --version, a mistake, or the
 * window. Only --help, --version and mistakes are answered here; every other case returns nothing
 * and is left to the caller.
 */
#include "app/startup/command_line.h"

#include "app/startup/app_identity.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <array>

#include "app/command/harvest_options.h"
#include "app/command/option_parsing.h"
#include "platform/program_folder.h"
#include "results/program_files.h"
#include "text/code_page.h"

namespace app {

namespace {

// Qt's own options of a window program, with a value or without; they reach Qt.
constexpr std::array<const char*, 11> QT_OPTIONS_WITH_VALUE = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "style", "stylesheet", "display", "geometry"};
// These take no value; unlike the list above, the parser must not consume the argument that
// follows them.
constexpr std::array<const char*, 4> QT_FLAGS = {"reverse", "widgetcount", "nograb", "dograb"};

// Printed to a terminal, so UTF-8 rather than the window's GBK.
std::string usage() {
    namespace files = results::program_files;
    // The exclusion and results file names are converted from the ANSI code page to UTF-8 so the
    // whole text stays UTF-8. Callers append the data-folder hint and a closing "。" after it.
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

// Checks run in a fixed order: command, --read-page, stray --engine, then --help/--version. With
// `--read-page x --engine bing`, --read-page wins before --engine is seen. With `--engine bing`
// alone, the caller is told the option only serves --read-page.
std::optional<int> handle_command_line(const std::vector<std::string>& arguments, std::ostream& out,
                                       std::ostream& err) {
    QCommandLineParser parser;
    // What follows a command is the command's own to read.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption read_page(QStringLiteral("read-page"), {}, QStringLiteral("file"));
    const QCommandLineOption engine(QStringLiteral("engine"), {}, QStringLiteral("engine"));
    parser.addOptions({help, version, read_page, engine});
    // Hidden options are still accepted by the parser, so `--style fusion` parses cleanly and
    // falls through to the window at the end.
    for (const char* name : QT_OPTIONS_WITH_VALUE) {
        QCommandLineOption option(QString::fromLatin1(name), {}, QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : QT_FLAGS) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    // Every mistake goes to `err` with the usage and gives EXIT_USAGE; nothing goes to `out`.
    const auto told = [&err](const std::string& problem) {
        err << "siteharvest：" << problem << "\n\n" << usage() << platform::user_data_folder_hint() << "。\n";
        return EXIT_USAGE;
    };

    std::string problem;
    if (!command::parse_options(parser, "siteharvest", arguments, problem, true))
        return told(problem);
    const QStringList positional = parser.positionalArguments();
    // The first positional argument is the command. Anything after it is also positional, because
    // of the mode set above.
    if (!positional.isEmpty()) {
        const std::string command = positional.constFirst().toStdString();
        if (command != "harvest" && command != "check")
            return told("未知的命令：" + command);
        // `--style fusion harvest` names a known command but not first, so it is refused rather
        // than passed on.
        if (arguments.front() != command)
            return told(command + " 应为第一个参数：" + arguments.front());
        return std::nullopt; // the command answers for itself
    }
    if (parser.isSet(read_page))
        return std::nullopt; // so does --read-page, with its --engine
    if (parser.isSet(engine))
        return told("--engine 只用于 --read-page");
    if (parser.isSet(version) || parser.isSet(help)) {
        // `-h` alone prints the usage and gives EXIT_DONE. `--help --version` has two arguments
        // and is refused as a mistake.
        if (arguments.size() != 1)
            return told(arguments.front() + " 只能单独使用");
        if (parser.isSet(version))
            out << "siteharvest " << application_version() << '\n';
        else
            out << usage() << platform::user_data_folder_hint() << "。\n";
        return EXIT_DONE;
    }
    // Also reached with no arguments at all, and with only hidden Qt options.
    return std::nullopt; // the window, with Qt's own options
}

} // namespace app
