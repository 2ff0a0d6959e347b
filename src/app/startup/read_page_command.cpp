/*
 * Implements the --read-page command. It parses a saved page file and an optional engine, then
 * decodes the page to GBK. It reads the page either with the engine's layout plus the user's
 * rules, or with the layout-free reader alone. It prints the page class and one tab-separated line
 * per entry. The exit codes separate found entries (0), none (1) and bad input or rules
 * (EXIT_USAGE). Custom engines must be added before parsing so that --engine can name them.
 */
#include "app/startup/read_page_command.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <cctype>
#include <memory>

#include "app/command/option_parsing.h"
#include "app/startup/exit_codes.h"
#include "engines/custom_engines.h"
#include "engines/engine_list.h"
#include "harvest/any_layout.h"
#include "harvest/entry_rules.h"
#include "harvest/page_class.h"
#include "page_reader/read_results.h"
#include "platform/file_io.h"
#include "results/result_row.h"
#include "text/code_page.h"
#include "text/gbk.h"
#include "text/text_file.h"

namespace app {

namespace {

// Where a page declares its charset: browsers look at the start of the page.
constexpr std::size_t DECLARATION_SCAN_BYTES = 64 * 1024;

// Only the first "charset" within the first 64 KiB counts. For `<meta charset="UTF-8">`, i starts
// just past the word (at + 7, its length), skips `=` and `"`, and reads `UTF-8`, giving "utf-8".
// For `charset=gb2312;` the result is "gb2312". A name of zero characters gives nothing.
std::optional<std::string> declared_charset(std::string_view bytes) {
    const std::string_view head = bytes.substr(0, DECLARATION_SCAN_BYTES);
    const std::size_t at = text::find(head, "charset", 0, true);
    if (at == text::npos)
        return std::nullopt;
    std::size_t i = at + 7;
    while (i < head.size() && (head[i] == ' ' || head[i] == '='))
        ++i;
    while (i < head.size() && (head[i] == '"' || head[i] == '\''))
        ++i;
    std::size_t end = i;
    while (end < head.size() &&
           (std::isalnum(static_cast<unsigned char>(head[end])) || head[end] == '-' || head[end] == '_'))
        ++end;
    if (end == i)
        return std::nullopt;
    return text::to_lower(head.substr(i, end - i));
}

std::string class_word(harvest::PageClass page_class) {
    switch (page_class) {
    case harvest::PageClass::entries:
        return "有结果";
    case harvest::PageClass::no_results:
        return "无结果";
    case harvest::PageClass::unrecognised:
        return "未识别";
    case harvest::PageClass::blocked:
        return "被拦截";
    case harvest::PageClass::failed:
        return "失败";
    }
    // Reached only for a value outside the listed ones.
    return {};
}

// The default engine applies when --engine is absent.
struct Request {
    std::string file; // as given: a UTF-8 path
    // With --engine generic this profile is kept only so the pointer is never null; the
    // layout-free path does not use it.
    const engines::EngineProfile* engine = &engines::baidu_engine();
    bool any_layout = false; // --engine generic: the reader that needs no layout, alone
};

bool names_any_layout(std::string_view name) {
    return text::equals_ignore_case(name, "generic") || name == "通用";
}

// Prints the short usage and gives nothing when parsing fails, when --read-page is missing, or
// when it is given more than once.
std::optional<Request> parse(const std::vector<std::string>& arguments, std::ostream& err) {
    QCommandLineParser parser;
    const QCommandLineOption read_page(QStringLiteral("read-page"), {}, QStringLiteral("file"));
    const QCommandLineOption engine(QStringLiteral("engine"), {}, QStringLiteral("engine"));
    parser.addOptions({read_page, engine});
    std::string problem;
    if (!command::parse_options(parser, "siteharvest", arguments, problem) || !parser.isSet(read_page) ||
        parser.values(read_page).size() > 1) {
        err << "用法：siteharvest --read-page 文件 [--engine 搜索引擎]\n";
        return std::nullopt;
    }
    Request request;
    request.file = parser.value(read_page).toStdString();
    if (parser.isSet(engine)) {
        const std::string name = parser.value(engine).toStdString();
        request.any_layout = names_any_layout(name);
        // find_engine yields null for a name it does not know. The error then lists every known
        // engine plus generic.
        request.engine = request.any_layout ? &engines::baidu_engine() : engines::find_engine(name);
        if (!request.engine) {
            err << "未知的搜索引擎：" << name << "。可用：";
            for (const engines::EngineProfile* known : engines::all_engines())
                err << ' ' << known->short_name << "（" << known->name_utf8 << "）";
            err << " generic（通用）\n";
            return std::nullopt;
        }
    }
    return request;
}

// The page read by the reader that needs no layout, with its own charset and whole titles.
int read_without_layout(std::string_view bytes, std::ostream& out, std::ostream& err) {
    const page_reader::PageReading reading = page_reader::read_results(bytes);
    out << "页面类别：" << class_word(reading.results.empty() ? harvest::PageClass::unrecognised
                                                              : harvest::PageClass::entries)
        << '\n';
    for (std::size_t i = 0; i < reading.results.size(); ++i) {
        const page_reader::ReadResult& result = reading.results[i];
        out << i + 1 << '\t' << "http://" << result.host << "/\t" << result.title << '\t' << result.address << '\n';
    }
    if (reading.hidden_targets > 0)
        err << "有 " << reading.hidden_targets << " 个条目只有搜索引擎的跳转地址，未列出\n";
    return reading.results.empty() ? 1 : 0;
}

} // namespace

// This is a plain search for the exact argument anywhere in the list; parse() does the real
// checking.
bool asks_to_read_page(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments)
        if (argument == "--read-page")
            return true;
    return false;
}

// A declared UTF-8 page is converted to GBK. Pages declared in the GBK family are kept as their
// own bytes. Big5 is converted to simplified GBK. An undeclared or other charset is left to
// text_file_to_gbk.
std::string saved_page_text(std::string_view bytes) {
    if (const std::optional<std::string> charset = declared_charset(bytes)) {
        if (*charset == "utf-8" || *charset == "utf8")
            return text::utf8_to_ansi(bytes);
        if (*charset == "gbk" || *charset == "gb2312" || *charset == "gb18030" || *charset == "x-gbk")
            return std::string(text::up_to_zero(bytes));
        if (*charset == "big5")
            return text::big5_to_simplified(bytes);
    }
    return text::text_file_to_gbk(bytes);
}

int read_page_command(const std::vector<std::string>& arguments, std::string_view program_dir, std::ostream& out,
                      std::ostream& err) {
    // Problems in the custom engine file are reported but do not stop the command.
    for (const engines::CustomEngineProblem& problem : engines::add_custom_engines(program_dir))
        err << text::ansi_to_utf8(engines::custom_engines_path(program_dir)) << " 第 " << problem.line << " 行："
            << problem.reason << '\n';
    const std::optional<Request> request = parse(arguments, err);
    if (!request)
        return EXIT_USAGE;
    // The path arrives as UTF-8 and is converted to the ANSI code page for the file call. A file
    // that cannot be read counts as bad input.
    const std::optional<std::string> bytes = platform::read_file(text::utf8_to_ansi(request->file));
    if (!bytes) {
        err << "无法读取文件：" << request->file << '\n';
        return EXIT_USAGE;
    }
    if (request->any_layout)
        return read_without_layout(*bytes, out, err);
    // The user's rules for this engine, as in a run.
    harvest::RulesFile file = harvest::read_rules_file(program_dir);
    if (file.problem) {
        err << text::ansi_to_utf8(harvest::rules_file_path(program_dir)) << " 第 " << file.problem->line
            << " 行不是可用的规则\n";
        return EXIT_USAGE;
    }
    const engines::EngineProfile& engine = *request->engine;
    const std::shared_ptr<const harvest::UserRules> rules =
        harvest::rules_for_engine(std::make_shared<const harvest::UserRules>(std::move(file.rules)), engine.short_name,
                                  text::utf8_to_ansi(engine.name_utf8), engine.default_engine);
    harvest::EntryRules entry_rules(rules, request->engine->read_entries);
    web::PageFetch page;
    // A status of 200 makes the saved page classify like a successful fetch, so only its text and
    // entry count decide the class.
    page.status = 200;
    page.text = saved_page_text(*bytes);
    harvest::FoundEntries found = entry_rules.find(page.text);
    harvest::PageClass page_class = harvest::classify_page(page, found.entries.size(), request->engine->marks);
    if (page_class == harvest::PageClass::unrecognised) {
        // As in a run: a page the layout does not know is read without one.
        harvest::FoundEntries read = harvest::any_layout_entries(page.text, {});
        if (!read.entries.empty()) {
            found = std::move(read);
            page_class = harvest::PageClass::entries;
        }
    }
    out << "页面类别：" << class_word(page_class) << '\n';
    // When the fallback reader did the reading, the layout is reported as unrecognised, except for
    // engines that only ever use that reader.
    if (found.rule == results::RULE_ANY_LAYOUT && !request->engine->any_layout_only)
        out << "读取方式：通用（" << request->engine->name_utf8 << "的页面版式未能识别）\n";
    // A positive rule number is the line in the user's rules file whose rule found the entries.
    if (found.rule > 0)
        out << "规则：" << text::ansi_to_utf8(harvest::rules_file_path(program_dir)) << " 第 " << found.rule << " 行\n";
    for (std::size_t i = 0; i < found.entries.size(); ++i) {
        const harvest::PageEntry& entry = found.entries[i];
        out << i + 1 << '\t' << text::ansi_to_utf8(entry.site_url) << '\t' << text::ansi_to_utf8(entry.title) << '\t'
            << text::ansi_to_utf8(entry.full_url) << '\n';
    }
    if (found.redirects_skipped > 0)
        err << "有 " << found.redirects_skipped << " 个条目只有搜索引擎的跳转地址，未列出\n";
    // Redirect-only entries do not count, so a page holding only those gives 1.
    return found.entries.empty() ? 1 : 0;
}

} // namespace app
