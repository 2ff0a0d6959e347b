/*
 * Reads the rules file into UserRule records, picks those that apply to one engine, and applies
 * them to pages ahead of the engine's built-in rules. parse_rules stops at the first unusable
 * line, returning the rules before it together with a RuleProblem. EntryRules::find tries each
 * user rule in file order through one shared regex object. The first rule that yields entries
 * wins, and the built-in function runs only when none does.
 */
#include "harvest/entry_rules.h"

#include <algorithm>

#include "harvest/markup_text.h"
#include "harvest/todays_layout.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "results/program_files.h"
#include "results/result_row.h"
#include "text/gbk.h"
#include "text/text_file.h"

namespace harvest {

namespace {

// Only spaces and tabs are skipped, so a "#" after them still marks a comment.
bool is_comment_or_blank(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    return i == line.size() || line[i] == '#';
}

// Returns 0 for a group the pattern does not name; UserRule reads 0 as the group being absent.
int group_named(const text::PatternCheck& check, std::string_view name) {
    for (const auto& [group_name, number] : check.named_groups)
        if (group_name == name)
            return number;
    return 0;
}

} // namespace

RulesFile parse_rules(std::string_view file_bytes) {
    RulesFile file;
    // Line ends are made CR LF before splitting, so element i is line i + 1.
    const std::vector<std::string> lines =
        text::split(text::with_crlf_line_ends(text::text_file_to_gbk(file_bytes)), "\r\n");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (is_comment_or_blank(line))
            continue;
        const int line_number = static_cast<int>(i + 1);
        std::string engine;
        std::string_view pattern = line;
        // For "@sogou  pat", name_end is 6, so engine is "sogou" and the pattern is "  pat" with
        // its blanks removed. A bare "@sogou" leaves an empty pattern.
        if (pattern.starts_with('@')) {
            const std::size_t name_end = pattern.find_first_of(" \t");
            engine = std::string(pattern.substr(1, name_end == std::string_view::npos ? pattern.size() : name_end - 1));
            pattern = name_end == std::string_view::npos ? std::string_view() : pattern.substr(name_end);
            // The min keeps a pattern of only blanks from passing npos; the whole view is removed
            // instead.
            pattern.remove_prefix(std::min(pattern.find_first_not_of(" \t"), pattern.size()));
        }
        const text::PatternCheck check = text::check_pattern(pattern);
        if (!check.compiles) {
            // The offset counts from the line's start, engine name included.
            int before_pattern = 0;
            // pattern is a suffix view of line, so the bytes before it are counted as characters.
            // "@百度 " is 6 bytes but 4 characters, which matches the offset the header promises.
            for (std::size_t at = 0; at < line.size() - pattern.size(); at += text::char_length(line, at))
                ++before_pattern;
            // The rules already collected stay in file.rules alongside the problem.
            file.problem = RuleProblem{line_number, false, check.message, before_pattern + check.offset};
            return file;
        }
        UserRule rule{line_number,
                      std::string(pattern),
                      group_named(check, "site"),
                      group_named(check, "url"),
                      group_named(check, "title"),
                      std::move(engine)};
        // A rule with neither a site group nor a url group can yield no entry, so it is reported
        // with compiles set to true.
        if (rule.site_group == 0 && rule.url_group == 0) {
            file.problem = RuleProblem{line_number, true, {}, 0};
            return file;
        }
        file.rules.push_back(std::move(rule));
    }
    return file;
}

std::string rules_file_path(std::string_view program_dir) {
    return platform::program_file(program_dir, results::program_files::rules());
}

RulesFile read_rules_file(std::string_view program_dir) {
    const auto bytes = platform::read_file(rules_file_path(program_dir));
    // A missing file gives no rules and no problem.
    if (!bytes)
        return {};
    return parse_rules(*bytes);
}

std::shared_ptr<const UserRules> rules_for_engine(const std::shared_ptr<const UserRules>& rules,
                                                  std::string_view short_name, std::string_view gbk_name,
                                                  bool default_engine) {
    // A null list stays null; otherwise a new list is built, possibly empty, in file order.
    if (!rules)
        return nullptr;
    auto chosen = std::make_shared<UserRules>();
    for (const UserRule& rule : *rules) {
        const bool names_it = text::equals_ignore_case(rule.engine, short_name) || rule.engine == gbk_name;
        if (names_it || (default_engine && rule.engine.empty()))
            chosen->push_back(rule);
    }
    return chosen;
}

EntryRules::EntryRules(std::shared_ptr<const UserRules> user_rules, BuiltInRules built_in)
    : user_rules_(std::move(user_rules)), built_in_(built_in) {}

std::vector<PageEntry> EntryRules::user_rule_entries(const UserRule& rule, std::string_view page_text) {
    std::vector<PageEntry> entries;
    // user_regex_ is shared by every rule and page, so its matches must be read before the next
    // execute call.
    user_regex_.execute(rule.pattern, page_text);
    const int count = user_regex_.match_count();
    for (int match = 1; match <= count; ++match) {
        const std::string title = rule.title_group ? user_regex_.submatch_text(match, rule.title_group) : "";
        // An address the match gives wins over a site text; a match with neither gives nothing.
        if (rule.url_group) {
            const std::string address =
                decode_entities(user_regex_.submatch_text(match, rule.url_group), Unspellable::percent_encoded);
            // An address that yields no site falls through to the site group, if the rule has one.
            if (const std::optional<std::string> site = site_from_address(address)) {
                entries.push_back({site_from_display(*site), clean_title(title), address});
                continue;
            }
        }
        if (rule.site_group) {
            const std::string site = user_regex_.submatch_text(match, rule.site_group);
            // Entries built from site text carry no full address.
            if (!site.empty())
                entries.push_back({site_from_display(site), clean_title(title)});
        }
    }
    return entries;
}

FoundEntries EntryRules::find(std::string_view page_text) {
    if (user_rules_) {
        for (const UserRule& rule : *user_rules_) {
            std::vector<PageEntry> entries = user_rule_entries(rule, page_text);
            if (!entries.empty())
                return {rule.line, std::move(entries)};
        }
    }
    // The built-in rules also run when there are no user rules at all.
    return built_in_(page_text);
}

FoundEntries baidu_entries(std::string_view page_text) {
    // Compiled patterns are cached for the process, so a regex object per page is cheap.
    text::RegexObject regex;
    std::vector<PageEntry> entries = page_entries(regex, page_text);
    if (!entries.empty())
        return {results::RULE_ENTRY_PATTERN, std::move(entries)};
    entries = todays_layout_entries(regex, page_text);
    if (!entries.empty())
        return {results::RULE_TODAYS_LAYOUT, std::move(entries)};
    // With neither pattern finding anything, the empty result is still reported as the entry
    // pattern's.
    return {results::RULE_ENTRY_PATTERN, {}};
}

} // namespace harvest
