/*
 * Parses the check subcommand's arguments with QCommandLineParser and validates them in a fixed
 * order. Help wins over everything; then --in and --out must be present, the extension of --out
 * must name a known format, and --concurrency, if given, must be an integer from 1 to
 * CheckSettings::MOST_CONCURRENCY. Each failure writes a Chinese message to `error` and returns
 * nothing. check_usage gives the help text printed for -h and after usage errors.
 */
#include "app/command/check_options.h"

#include <QCommandLineParser>
#include <QStringList>

#include "app/command/option_parsing.h"
#include "site_check/site_checker.h"

namespace app::command {

std::optional<CheckOptions> read_check_options(const std::vector<std::string>& arguments, std::string& error) {
    QCommandLineParser parser;
    // A value name makes the option take a value; the empty list gives it only its long name.
    const QCommandLineOption in(QStringLiteral("in"), {}, QStringLiteral("file"));
    const QCommandLineOption out(QStringLiteral("out"), {}, QStringLiteral("file"));
    const QCommandLineOption concurrency(QStringLiteral("concurrency"), {}, QStringLiteral("n"));
    const QCommandLineOption recheck(QStringLiteral("recheck"));
    // Both -h and --help set the same option.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOptions({in, out, concurrency, recheck, help});
    if (!parse_options(parser, "check", arguments, error))
        return std::nullopt;
    CheckOptions options;
    // Help returns before the required options are checked, so --help alone succeeds.
    if (parser.isSet(help)) {
        options.help = true;
        return options;
    }
    options.input = parser.value(in).toStdString();
    options.out = parser.value(out).toStdString();
    options.recheck = parser.isSet(recheck);
    // A missing option reads as an empty value, which is how absence is detected here.
    if (options.input.empty()) {
        error = "缺少 --in 网址文件";
        return std::nullopt;
    }
    if (options.out.empty()) {
        error = "缺少 --out 输出文件";
        return std::nullopt;
    }
    const std::optional<OutputFormat> format = output_format_of(options.out);
    if (!format) {
        error = "输出文件的扩展名应为 .txt、.csv、.xlsx 或 .jsonl：" + options.out;
        return std::nullopt;
    }
    options.format = *format;
    // Without --concurrency, the default in CheckOptions stays.
    if (parser.isSet(concurrency)) {
        bool number = false;
        const int value = parser.value(concurrency).toInt(&number);
        // toInt's flag rejects text such as "8x" or an empty value; "0" and anything above the
        // limit fail the range test, and the message repeats the text as given.
        if (!number || value < 1 || value > site_check::CheckSettings::MOST_CONCURRENCY) {
            error = "--concurrency 应为 1 到 " + std::to_string(site_check::CheckSettings::MOST_CONCURRENCY) +
                    " 之间的整数：" + parser.value(concurrency).toStdString();
            return std::nullopt;
        }
        options.concurrency = value;
    }
    return options;
}

std::string check_usage() {
    return "用法：siteharvest check --in 文件 --out 文件 [选项]\n"
           "不打开窗口，检测每个网站：打开它的首页，记下状态、最终网址、网站标题、建站程序和备案号。\n"
           "\n"
           "  --in 文件          要检测的网站：每行一个网址或域名（同“保存”所写），\n"
           "                     或“导出”的 .csv、.jsonl 文件（取其中的“网址”一列）\n"
           "  --out 文件         输出文件，格式由扩展名决定：.txt（制表符分隔）、.csv、.xlsx、.jsonl\n"
           "                     列：网址、状态、最终网址、网站标题、建站程序、备案号、响应毫秒、检测时间、公安备案号\n"
           "  --concurrency N    同时检测的网站数，1～256，默认 32；同一个网站同时只开一个连接\n"
           "  --recheck          重新检测：7 天内检测过的网站也重新打开\n"
           "  -h, --help         显示本说明\n"
           "\n"
           "状态是最终应答的 HTTP 状态码，或没有应答的原因：超时、拒绝连接、无法解析域名、证书错误、\n"
           "加密连接失败、连接中断、重定向过多、应答无效、连接失败、不是网址、网址无效。\n"
           "\n"
           "退出码：0 完成；2 用法或输入有误，未写任何文件；3 输出文件无法写入；\n"
           "130 被 Ctrl+C、关闭终端或计划任务结束，已检测的网站已写入输出文件。\n";
}

} // namespace app::command
