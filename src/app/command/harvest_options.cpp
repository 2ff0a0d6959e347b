#include "app/command/harvest_options.h"

#include <algorithm>
#include <charconv>

#include "engines/engine_list.h"

namespace app::command {

namespace {

// The most result pages --pages asks of each long-tail keyword.
constexpr int MOST_PAGES = 100;


// "baidu,搜狗" or "baidu 360": names as the engine choice shows them or short names.
std::optional<std::vector<const engines::EngineProfile*>> engines_of(const std::string& list, std::string& error) {
    std::vector<const engines::EngineProfile*> chosen;
    std::size_t from = 0;
    while (from <= list.size()) {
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
    for (const engines::EngineProfile* engine : engines::all_engines())
        if (std::find(chosen.begin(), chosen.end(), engine) != chosen.end())
            ordered.push_back(engine);
    return ordered;
}

} // namespace

std::optional<HarvestOptions> read_harvest_options(const std::vector<std::string>& arguments, std::string& error) {
    HarvestOptions options;
    options.engines = {&engines::baidu_engine()};
    bool input_given = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        const auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= arguments.size()) {
                error = option + " 后面缺少值";
                return std::nullopt;
            }
            return arguments[++i];
        };
        if (option == "--help" || option == "-h") {
            options.help = true;
            return options;
        }
        if (option == "--keywords" || option == "--long-tail") {
            if (input_given) {
                error = "--keywords 和 --long-tail 只能给出一个";
                return std::nullopt;
            }
            const auto file = value();
            if (!file)
                return std::nullopt;
            options.input = *file;
            options.main_keywords = option == "--keywords";
            input_given = true;
        } else if (option == "--more") {
            options.more = true;
        } else if (option == "--letters") {
            options.letters = true;
        } else if (option == "--only-new") {
            options.only_new = true;
        } else if (option == "--check") {
            options.check = true;
        } else if (option == "--pages") {
            const auto text = value();
            if (!text)
                return std::nullopt;
            int pages = 0;
            const auto [end, problem] = std::from_chars(text->data(), text->data() + text->size(), pages);
            if (problem != std::errc() || end != text->data() + text->size() || pages < 1 || pages > MOST_PAGES) {
                error = "--pages 应为 1 到 " + std::to_string(MOST_PAGES) + " 之间的整数：" + *text;
                return std::nullopt;
            }
            options.pages = pages;
        } else if (option == "--engines") {
            const auto list = value();
            if (!list)
                return std::nullopt;
            auto chosen = engines_of(*list, error);
            if (!chosen)
                return std::nullopt;
            options.engines = std::move(*chosen);
        } else if (option == "--out") {
            const auto file = value();
            if (!file)
                return std::nullopt;
            const auto format = output_format_of(*file);
            if (!format) {
                error = "--out 的文件名应以 .txt、.csv、.xlsx 或 .jsonl 结尾：" + *file;
                return std::nullopt;
            }
            options.out = *file;
            options.format = *format;
        } else if (option == "--log") {
            const auto file = value();
            if (!file)
                return std::nullopt;
            options.log = *file;
        } else {
            error = "未知的选项：" + option;
            return std::nullopt;
        }
    }
    if (!input_given) {
        error = "缺少关键词文件：请用 --keywords 文件 或 --long-tail 文件";
        return std::nullopt;
    }
    if (options.out.empty()) {
        error = "缺少输出文件：请用 --out 文件";
        return std::nullopt;
    }
    if (options.letters && !options.main_keywords) {
        error = "--letters 需要 --keywords（主关键词）";
        return std::nullopt;
    }
    return options;
}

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
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.find_first_of("/\\", dot) != std::string::npos)
        return std::nullopt;
    std::string suffix = name.substr(dot + 1);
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
