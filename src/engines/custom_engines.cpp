/*
 * Reads the user's custom-engine file, turns each valid line into an EngineProfile and appends
 * those profiles to the shared engine list. parse_custom_engines converts the bytes to GBK and
 * splits them into lines. It checks each line's word count, scheme, keyword placeholder and name,
 * and records a numbered problem for each line it rejects. Accepted names and addresses are copied
 * into the file's deque of texts, which the profile's views point into. add_custom_engines keeps
 * every parsed file in a program-lifetime static under a mutex, reads each folder once, and skips
 * engines whose name the list already holds.
 */
#include "engines/custom_engines.h"

#include <deque>
#include <mutex>
#include <set>

#include "engines/engine_list.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "results/program_files.h"
#include "text/code_page.h"
#include "text/gbk.h"
#include "text/text_file.h"

namespace engines {

namespace {

// Where pages that want a verification send a browser.
const harvest::PageMarks& custom_marks() {
    // Only these address substrings mark a verification page for a custom engine; no body texts
    // are given.
    static const harvest::PageMarks marks = {
        .verify_addresses = {"captcha", "verify", "antispider", "/sorry", "challenge", "security-check"}};
    return marks;
}

// Finds nothing on purpose: any_layout_only sends a custom engine's pages to the reader that needs
// no layout.
harvest::FoundEntries no_layout(std::string_view) {
    return {};
}

// Splits on runs of text::is_space characters and drops empty pieces, so "  a  b\t" gives {"a",
// "b"} and an all-space line gives none.
std::vector<std::string> words_of(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && text::is_space(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !text::is_space(line[i]))
            ++i;
        if (i > start)
            words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    // The search resumes just past the inserted text, so a `to` that contains `from` is not
    // replaced again; replacing "{page}" in "{page}{page}" with "2" gives "22".
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The keyword's GBK bytes percent-encoded, from its percent-encoded UTF-8 form.
std::string gbk_encoded(std::string_view encoded_utf8) {
    return text::percent_encode(text::utf8_to_ansi(text::percent_decode(encoded_utf8)));
}

// Lives as long as the program: the engine list points into it.
struct Added {
    // Guards both containers; add_custom_engines holds it through the whole read-and-add.
    std::mutex lock;
    std::set<std::string> folders; // read already
    // A deque, so appending a later folder's file never moves an earlier one whose profiles the
    // engine list already points at.
    std::deque<CustomEngineFile> files;
};

Added& added() {
    static Added instance;
    return instance;
}

} // namespace

// Every placeholder is replaced wherever it occurs, and absent ones are ignored. {page} is 1-based
// and {offset} steps by ten: page 0 gives 1 and 0, and page 2 gives 3 and 20.
std::string custom_page_url(std::string_view address_template, std::string_view encoded_keyword, int page) {
    std::string url(address_template);
    replace_all(url, "{keyword_gbk}", gbk_encoded(encoded_keyword));
    replace_all(url, "{keyword}", encoded_keyword);
    replace_all(url, "{page}", std::to_string(page + 1));
    replace_all(url, "{offset}", std::to_string(page * 10));
    return url;
}

CustomEngineFile parse_custom_engines(std::string_view file_bytes) {
    CustomEngineFile file;
    const std::vector<std::string> lines =
        text::split(text::with_crlf_line_ends(text::text_file_to_gbk(file_bytes)), "\r\n");
    std::vector<std::string> names;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Each line goes back to UTF-8, so names compare with the profiles' UTF-8 names and
        // problems read as UTF-8.
        const std::vector<std::string> words = words_of(text::ansi_to_utf8(lines[i]));
        // Blank and "#" lines are skipped without a problem, but they still count toward later
        // line numbers.
        if (words.empty() || words.front().starts_with('#'))
            continue;
        const int line = static_cast<int>(i + 1);
        const auto problem = [&](std::string reason) { file.problems.push_back({line, std::move(reason)}); };
        if (words.size() < 2 || words.size() > 3 || (words.size() == 3 && words[2] != "mobile")) {
            problem("应为“名称 结果页地址”，可另加 mobile");
            continue;
        }
        const std::string& name = words[0];
        const std::string& address = words[1];
        const std::string scheme = text::to_lower(address.substr(0, 8));
        if (!scheme.starts_with("http://") && !scheme.starts_with("https://")) {
            problem("结果页地址不是 http 或 https 地址");
            continue;
        }
        // Only a keyword placeholder is required; an address without {page} or {offset} requests
        // the same page every time.
        if (address.find("{keyword}") == std::string::npos && address.find("{keyword_gbk}") == std::string::npos) {
            problem("结果页地址中没有 {keyword}");
            continue;
        }
        // Short names compare with case ignored and Chinese names compare exactly, as find_engine
        // does, plus the two reserved generic names.
        bool built_in = text::equals_ignore_case(name, "generic") || name == "通用";
        for (const EngineProfile* engine : built_in_engines())
            built_in = built_in || text::equals_ignore_case(name, engine->short_name) || name == engine->name_utf8;
        if (built_in) {
            problem("名称与内置引擎相同");
            continue;
        }
        bool repeated = false;
        // Only names already accepted from this file count, so the first of two duplicates is kept
        // and the later one becomes a problem.
        for (const std::string& earlier : names)
            repeated = repeated || text::equals_ignore_case(earlier, name);
        if (repeated) {
            problem("名称重复");
            continue;
        }
        names.push_back(name);
        // Deque elements keep their addresses through later emplace_back calls and through moving
        // the file, so these views stay valid.
        const std::string_view stored_name = file.texts.emplace_back(name);
        const std::string_view stored_address = file.texts.emplace_back(address);
        // The one stored name serves both as the short name and the shown name. The template
        // becomes search_service, and mobile headers are used only when "mobile" was given.
        file.engines.push_back({.short_name = stored_name,
                                .name_utf8 = stored_name,
                                .search_service = std::string(stored_address),
                                .suggest_service = {},
                                .page_url = custom_page_url,
                                .page_headers = words.size() == 3 ? MOBILE_BROWSER_HEADERS : DESKTOP_BROWSER_HEADERS,
                                .read_entries = no_layout,
                                .marks = custom_marks(),
                                .repeated_first_page_is_blocked = false,
                                .suggestion_url = nullptr,
                                .read_suggestions = nullptr,
                                .any_layout_only = true});
    }
    return file;
}

std::string custom_engines_path(std::string_view program_dir) {
    return platform::program_file(program_dir, results::program_files::custom_engines());
}

std::vector<CustomEngineProblem> add_custom_engines(std::string_view program_dir) {
    Added& state = added();
    const std::lock_guard guard(state.lock);
    // The set keys on the exact string, so a folder already read returns no problems and adds
    // nothing.
    if (!state.folders.insert(std::string(program_dir)).second)
        return {};
    // A missing or unreadable file adds nothing, yet the folder stays marked as read.
    const auto bytes = platform::read_file(custom_engines_path(program_dir));
    if (!bytes)
        return {};
    // The file is stored in the program-lifetime deque before its profiles are added, so the
    // list's pointers never dangle.
    CustomEngineFile& file = state.files.emplace_back(parse_custom_engines(*bytes));
    // find_engine searches the whole list, built-ins and earlier folders included, and the first
    // name added keeps its place.
    for (const EngineProfile& engine : file.engines)
        if (!find_engine(engine.short_name)) // another folder's engine of that name came first
            add_engine(&engine);
    return file.problems;
}

} // namespace engines
