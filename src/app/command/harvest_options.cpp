/*
 * Turns the arguments after "harvest" into HarvestOptions with Qt's command-line parser, checking
 * each value in turn. The first problem found is given as a Chinese UTF-8 error. Engine lists are
 * resolved against the engine list and put in its order, and the output format comes from the
 * --out extension. engine_names serves both the unknown-engine error and the usage text.
 */
#include "app/command/harvest_options.h"

#include <QCommandLineParser>
#include <QStringList>

#include <algorithm>
#include <charconv>

#include "app/command/option_parsing.h"
#include "engines/engine_list.h"

namespace app::command {

namespace {

// The most result pages --pages asks of each long-tail keyword.
constexpr int MOST_PAGES = 100;

// "baidu,搜狗" or "baidu 360": names as the engine choice shows them or short names.
std::optional<std::vector<const engines::EngineProfile*>> engines_of(const std::string& list, std::string& error) {
    std::vector<const engines::EngineProfile*> chosen;
    std::size_t from = 0;
    // `<=` lets the piece after the last separator be read: in "baidu,360", "360" ends at
    // list.size(), then `from` passes the end and the loop stops.
    while (from <= list.size()) {
        // Commas and spaces both separate, and adjacent ones give empty pieces that are skipped:
        // "baidu, 360" yields "baidu", "", "360".
        std::size_t end = list.find_first_of(", ", from);
        if (end == std::string::npos)
            end = list.size();
        const std::string name = list.substr(from, end - from);
        if (!name.empty()) {
            const engines::EngineProfile* engine = engines::find_engine(name);
            if (!engine) {
                error = "未知的搜索引擎：" + name + "（可用：" + engine_names() + "）";
                return std::nullopt;
            }
            // Duplicates are dropped by engine pointer, so a name given twice, or two names that
            // find the same engine, is kept once.
            if (std::find(chosen.begin(), chosen.end(), engine) == chosen.end())
                chosen.push_back(engine);
        }
        from = end + 1;
    }
    if (chosen.empty()) {
        error = "--engines 没有给出搜索引擎";
        return std::nullopt;
    }
    // In the order of the window's list, the default engine first.
    std::vector<const engines::EngineProfile*> ordered;
    // The result follows all_engines, so the typed order has no effect: "360,baidu" comes out in
    // the list's order.
    for (const engines::EngineProfile* engine : engines::all_engines())
        if (std::find(chosen.begin(), chosen.end(), engine) != chosen.end())
            ordered.push_back(engine);
    return ordered;
}

} // namespace

std::optional<HarvestOptions> read_harvest_options(const std::vector<std::string>& arguments, std::string& error) {
    QCommandLineParser parser;
    // Each option with a value has only its long name, an empty description and the value name
    // "value".
    const auto with_value = [](const char* name) {
        return QCommandLineOption(QString::fromLatin1(name), {}, QStringLiteral("value"));
    };
    const QCommandLineOption keywords = with_value("keywords"), long_tail = with_value("long-tail"),
                             pages = with_value("pages"), engines_option = with_value("engines"),
                             out = with_value("out"), log = with_value("log");
    const QCommandLineOption more(QStringLiteral("more")), letters(QStringLiteral("letters")),
        only_new(QStringLiteral("only-new")), check(QStringLiteral("check")),
        help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOptions({keywords, long_tail, pages, engines_option, out, log, more, letters, only_new, check, help});
    if (!parse_options(parser, "harvest", arguments, error))
        return std::nullopt;

    HarvestOptions options;
    // Set before the help check, so every result that is returned, a help request too, keeps the
    // never-empty engines rule.
    options.engines = {&engines::baidu_engine()};
    // Help wins over every later check: "--help --pages 0" still returns a help request.
    if (parser.isSet(help)) {
        options.help = true;
        return options;
    }
    if (parser.isSet(keywords) && parser.isSet(long_tail)) {
        error = "--keywords 和 --long-tail 只能给出一个";
        return std::nullopt;
    }
    if (!parser.isSet(keywords) && !parser.isSet(long_tail)) {
        error = "缺少关键词文件：请用 --keywords 文件 或 --long-tail 文件";
        return std::nullopt;
    }
    options.main_keywords = parser.isSet(keywords);
    // Whichever of the two options was given names the input file; the same flag chooses main
    // keywords over long tail.
    options.input = parser.value(options.main_keywords ? keywords : long_tail).toStdString();
    options.more = parser.isSet(more);
    options.letters = parser.isSet(letters);
    options.only_new = parser.isSet(only_new);
    options.check = parser.isSet(check);
    if (parser.isSet(pages)) {
        const std::string text = parser.value(pages).toStdString();
        int count = 0;
        // from_chars must take the whole text and the value must be in range: "12" passes, while
        // "12a", " 12", "0" and "101" all fail.
        const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), count);
        if (problem != std::errc() || end != text.data() + text.size() || count < 1 || count > MOST_PAGES) {
            error = "--pages 应为 1 到 " + std::to_string(MOST_PAGES) + " 之间的整数：" + text;
            return std::nullopt;
        }
        options.pages = count;
    }
    if (parser.isSet(engines_option)) {
        auto chosen = engines_of(parser.value(engines_option).toStdString(), error);
        if (!chosen)
            return std::nullopt;
        options.engines = std::move(*chosen);
    }
    if (!parser.isSet(out)) {
        error = "缺少输出文件：请用 --out 文件";
        return std::nullopt;
    }
    options.out = parser.value(out).toStdString();
    const auto format = output_format_of(options.out);
    if (!format) {
        error = "--out 的文件名应以 .txt、.csv、.xlsx 或 .jsonl 结尾：" + options.out;
        return std::nullopt;
    }
    options.format = *format;
    // value() of an unset option is empty, which means no log.
    options.log = parser.value(log).toStdString();
    // Checked last, so --letters with --long-tail is reported only when every other option is
    // valid.
    if (options.letters && !options.main_keywords) {
        error = "--letters 需要 --keywords（主关键词）";
        return std::nullopt;
    }
    return options;
}

// Each engine appears as its short name, with its display name in brackets when the two differ and
// "，默认" added inside them for the default. An engine whose two names match shows no brackets, even
// when it is the default.
std::string engine_names() {
    std::string names;
    for (const engines::EngineProfile* engine : engines::all_engines()) {
        if (!names.empty())
            names += "、";
        names += std::string(engine->short_name);
        if (engine->name_utf8 != engine->short_name)
            names += "（" + std::string(engine->name_utf8) + (engine->default_engine ? "，默认" : "") + "）";
    }
    return names;
}

std::optional<OutputFormat> output_format_of(const std::string& name) {
    // The last dot must lie in the file name and not in a folder: "out.d/rows" has a slash after
    // the dot and gets nullopt, as does a name with no dot.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.find_first_of("/\\", dot) != std::string::npos)
        return std::nullopt;
    std::string suffix = name.substr(dot + 1);
    // Only ASCII A–Z are lowered, so "Rows.XLSX" maps to xlsx, while GBK or UTF-8 bytes pass
    // through unchanged.
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    if (suffix == "txt")
        return OutputFormat::txt;
    if (suffix == "csv")
        return OutputFormat::csv;
    if (suffix == "xlsx")
        return OutputFormat::xlsx;
    if (suffix == "jsonl")
        return OutputFormat::json_lines;
    return std::nullopt;
}

std::string harvest_usage() {
    // The default of 10 pages stated here is written out apart from HarvestOptions::pages. The
    // engine list is built from all_engines at each call.
    return "用法：siteharvest harvest (--keywords 文件 | --long-tail 文件) --out 文件 [选项]\n"
           "不打开窗口，采集关键词的搜索结果网址，写入输出文件。\n"
           "\n"
           "  --keywords 文件    主关键词，每行一个；先像修改主关键词列表那样扩展出长尾关键词\n"
           "  --long-tail 文件   长尾关键词，每行一个，照原样采集\n"
           "                     文件为 UTF-8（可带 BOM）或 GBK 编码\n"
           "  --more             继续扩展：再用每个长尾关键词扩展一次\n"
           "  --letters          字母扩展：每个主关键词加 a～z、0～9 再扩展（需 --keywords）\n"
           "  --pages N          每个长尾关键词采集的结果页数，默认 10\n"
           "  --engines 列表     搜索引擎，用逗号分隔：" +
           engine_names() +
           "\n"
           "  --only-new         只采新网址：不列出以前运行已采到的网址（采集历史）\n"
           "  --out 文件         输出文件，格式由扩展名决定：.txt（同“保存”）、.csv、.xlsx、.jsonl（同“导出”）\n"
           "                     采到的网址随时写入输出文件旁的 文件.part；输出文件在结束时一次写成\n"
           "  --log 文件         进度和运行报告也写入此文件\n"
           "  --check            写入输出文件之前检测采到的每个网站（同 siteharvest check），\n"
           "                     .csv、.xlsx、.jsonl 在末尾加上 状态、网站标题、建站程序、备案号 四列\n"
           "  -h, --help         显示本说明\n"
           "\n"
           "退出码：0 完成；2 用法或输入有误，未写任何文件；3 输出文件无法写入；\n"
           "4 所有搜索引擎在最长等待后仍要求验证，提前结束；130 被 Ctrl+C、关闭终端或计划任务结束，\n"
           "已采到的网址已写入输出文件。\n";
}

} // namespace app::command
