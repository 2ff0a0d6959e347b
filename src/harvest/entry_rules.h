#pragma once

// The rules that find the entries of a result page, tried in order until one finds
// any: the user's rules from the rules file, then the engine's built-in rules. Each
// harvest_keyword call reads pages with an EntryRules of its own.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harvest/result_page.h"
#include "text/regex_object.h"

namespace harvest {

// One line of the rules file that compiled and names its groups.
struct UserRule {
    int line = 0;        // 1-based line number in the file
    std::string pattern; // GBK
    int site_group = 0;  // 0: the pattern has no such group
    int url_group = 0;
    int title_group = 0;
    // The engine it applies to, as the line names it ("@sogou pattern", short or Chinese
    // name, GBK); empty: the default engine (百度).
    std::string engine{};
};

using UserRules = std::vector<UserRule>;

// Why a rules file cannot be used: the first line that is no rule.
struct RuleProblem {
    int line = 0;
    bool compiles = false;      // false: the engine's message and offset say why
    std::string engine_message; // GBK
    int offset = 0;             // characters from the line's start
};

struct RulesFile {
    UserRules rules;
    std::optional<RuleProblem> problem;
};

// The rules of a rules file's bytes (GBK or UTF-8, any BOM, LF or CR LF). Blank lines
// and lines whose first non-space character is "#" are skipped. A line may begin with
// "@" and an engine's name, then white space, then its pattern.
RulesFile parse_rules(std::string_view file_bytes);

// The rules file in `program_dir` (GBK path without trailing "/"); no rules when the
// file is missing.
RulesFile read_rules_file(std::string_view program_dir);

// The full GBK path of the rules file.
std::string rules_file_path(std::string_view program_dir);

// The rules that apply to one engine: those naming it by `short_name` (letter case
// ignored) or `gbk_name`, and for the default engine those naming none too.
std::shared_ptr<const UserRules> rules_for_engine(const std::shared_ptr<const UserRules>& rules,
                                                  std::string_view short_name, std::string_view gbk_name,
                                                  bool default_engine);

struct FoundEntries {
    int rule = 0; // the rule that gave them: a user rule's line or a results::RULE_* value
    std::vector<PageEntry> entries;
    int redirects_skipped = 0; // entries left out: their only address was the engine's own redirect
};

// An engine's built-in rules: the entries its own layouts give on a page (GBK), in page
// order. Entries whose only address is the engine's own redirect are left out and
// counted.
using BuiltInRules = FoundEntries (*)(std::string_view page_text);

// Baidu's built-in rules: the entry pattern, then the rule for today's layout; none
// found is reported as the entry pattern's.
FoundEntries baidu_entries(std::string_view page_text);

class EntryRules {
public:
    EntryRules(std::shared_ptr<const UserRules> user_rules, BuiltInRules built_in);

    // The entries of the first rule that finds any on the page (GBK); none when no rule
    // does, with rule set to what the built-in rules said.
    FoundEntries find(std::string_view page_text);

private:
    std::vector<PageEntry> user_rule_entries(const UserRule& rule, std::string_view page_text);

    std::shared_ptr<const UserRules> user_rules_;
    BuiltInRules built_in_;
    text::RegexObject user_regex_;
};

} // namespace harvest
