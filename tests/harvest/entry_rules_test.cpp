/*
 * Checks how a user rules file becomes entry rules and how those rules are used on result pages.
 * parse_rules skips comment and blank lines but still counts them. For each rule it keeps the
 * line, the pattern without its line end or engine tag, and the group numbers of the site, url and
 * title names. The first line that is no rule becomes the problem, with its line, character offset
 * and the regex engine's message. EntryRules tries the user rules before the built-in
 * baidu_entries pattern and reports which rule found the entries.
 */
#include "harvest/entry_rules.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "results/result_row.h"
#include "support/gbk_literal.h"
#include "support/process_id.h"

using test_support::gbk;

namespace {

TEST(ParseRules, SkipsCommentsAndBlankLinesAndFindsTheNamedGroups) {
    const harvest::RulesFile file = harvest::parse_rules("# my rules\r\n\r\n   \r\n  # indented comment\r\n"
                                                         "<span class=\"s\">(?<site>[^<]+)</span>\r\n"
                                                         "\t\r\n"
                                                         "<a (x)href=\"(?<url>[^\"]+)\">(?<title>.*?)</a>\r\n");
    ASSERT_FALSE(file.problem);
    ASSERT_EQ(file.rules.size(), 2u);
    EXPECT_EQ(file.rules[0].line, 5);
    EXPECT_EQ(file.rules[0].pattern, "<span class=\"s\">(?<site>[^<]+)</span>");
    EXPECT_EQ(file.rules[0].site_group, 1);
    EXPECT_EQ(file.rules[0].url_group, 0);
    EXPECT_EQ(file.rules[1].line, 7);
    EXPECT_EQ(file.rules[1].url_group, 2);
    EXPECT_EQ(file.rules[1].title_group, 3);
}

// The byte-order mark is dropped, LF ends a line as CRLF does, and the UTF-8 pattern is stored as
// GBK bytes.
TEST(ParseRules, Utf8FileWithBomAndLfLines) {
    const harvest::RulesFile file = harvest::parse_rules(
        "\xEF\xBB\xBF# \xE8\xA7\x84\xE5\x88\x99\n\xE7\xBD\x91\xE5\x9D\x80\xEF\xBC\x9A(?<site>\\S+)\n");
    ASSERT_FALSE(file.problem);
    ASSERT_EQ(file.rules.size(), 1u);
    EXPECT_EQ(file.rules[0].line, 2);
    EXPECT_EQ(file.rules[0].pattern, gbk(u8"网址：(?<site>\\S+)"));
}

// "@name pattern" names the engine a rule is for; the offset of a bad one counts from the pattern.
TEST(ParseRules, ARuleMayNameItsEngine) {
    // The tag ends at the first run of spaces or tabs, which stays out of the pattern; a line
    // without @ has an empty engine.
    const harvest::RulesFile file = harvest::parse_rules(gbk(u8"@sogou  (?<site>a)\n@必应\t(?<url>b)\n(?<site>c)\n"));
    ASSERT_FALSE(file.problem);
    ASSERT_EQ(file.rules.size(), 3u);
    EXPECT_EQ(file.rules[0].engine, "sogou");
    EXPECT_EQ(file.rules[0].pattern, "(?<site>a)");
    EXPECT_EQ(file.rules[1].engine, gbk(u8"必应"));
    EXPECT_EQ(file.rules[1].url_group, 1);
    EXPECT_EQ(file.rules[2].engine, "");

    const auto rules = std::make_shared<const harvest::UserRules>(file.rules);
    // Tagged rules go to the engine named by either its short name or its display name, so BING
    // picks up the rule tagged 必应; untagged rules are given only when the last argument marks the
    // default engine, which here gets no tagged rule.
    const auto for_sogou = harvest::rules_for_engine(rules, "sogou", gbk(u8"搜狗"), false);
    ASSERT_EQ(for_sogou->size(), 1u);
    EXPECT_EQ((*for_sogou)[0].pattern, "(?<site>a)");
    EXPECT_EQ(harvest::rules_for_engine(rules, "BING", gbk(u8"必应"), false)->size(), 1u);
    const auto for_default = harvest::rules_for_engine(rules, "baidu", gbk(u8"百度"), true);
    ASSERT_EQ(for_default->size(), 1u);
    EXPECT_EQ((*for_default)[0].pattern, "(?<site>c)");

    // A bad pattern's place counts from the line's start, as for any other line.
    const harvest::RulesFile bad = harvest::parse_rules(gbk(u8"@搜狗 (?<site>x"));
    ASSERT_TRUE(bad.problem);
    // "@搜狗 " is 4 characters, and the error lies 9 characters into (?<site>x, at its end.
    EXPECT_EQ(bad.problem->offset, 4 + 9);
}

// One bad file: the line its problem is reported on, whether that line compiled, and the error's
// character offset, 0 when it compiled.
struct ProblemCase {
    const char* name;
    std::string file;
    int line;
    bool compiles;
    int offset;
};

class RuleProblems : public testing::TestWithParam<ProblemCase> {};

TEST_P(RuleProblems, NameTheFirstLineThatIsNoRule) {
    const harvest::RulesFile file = harvest::parse_rules(GetParam().file);
    ASSERT_TRUE(file.problem);
    EXPECT_EQ(file.problem->line, GetParam().line);
    EXPECT_EQ(file.problem->compiles, GetParam().compiles);
    // A regex engine message comes exactly with lines that fail to compile; a line that compiles
    // is a problem only for lacking a site or url group.
    EXPECT_EQ(file.problem->engine_message.empty(), GetParam().compiles) << file.problem->engine_message;
    EXPECT_EQ(file.problem->offset, GetParam().offset);
}

// Offsets here fall at the pattern's end: (?<site>b is 9 characters, and 中文 plus (?<url>[a) is 2 +
// 10 = 12 characters, where GBK bytes would give 14.
INSTANTIATE_TEST_SUITE_P(Files, RuleProblems,
                         testing::Values(ProblemCase{"UnclosedGroup", "# c\r\n(?<site>a)\r\n(?<site>b\r\n", 3, false,
                                                     9},
                                         // The offset counts characters, not GBK bytes.
                                         ProblemCase{"OffsetInCharacters", gbk(u8"中文(?<url>[a)"), 1, false, 12},
                                         ProblemCase{"NoNamedGroup", "(?<site>ok)\n<span>(.*?)</span>\n", 2, true, 0},
                                         ProblemCase{"OtherNamesOnly", "(?<title>x)(?<host>y)", 1, true, 0}),
                         [](const testing::TestParamInfo<ProblemCase>& case_info) { return case_info.param.name; });

// A folder without the file is no error: the result has neither rules nor a problem.
TEST(ReadRulesFile, MissingFileGivesNoRulesAndNoProblem) {
    const harvest::RulesFile file = harvest::read_rules_file("/nonexistent-folder-for-rules");
    EXPECT_FALSE(file.problem);
    EXPECT_TRUE(file.rules.empty());
}

TEST(ReadRulesFile, ReadsTheFileBesideTheProgram) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("entry_rules_" + std::to_string(test_support::process_id()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / std::filesystem::path(u8"采集规则.txt"), std::ios::binary) << "(?<site>x)\r\n";
    // The folder is removed before the ASSERT, which would otherwise return first and leave it
    // behind.
    const harvest::RulesFile file = harvest::read_rules_file(dir.string());
    std::filesystem::remove_all(dir);
    ASSERT_EQ(file.rules.size(), 1u);
}

// EXPECT rather than ASSERT, since gtest's ASSERT cannot be used in a function that returns a
// value; a problem is recorded as a failure and the parsed rules are still wrapped.
std::shared_ptr<const harvest::UserRules> rules_of(std::string_view file_bytes) {
    harvest::RulesFile file = harvest::parse_rules(file_bytes);
    EXPECT_FALSE(file.problem);
    return std::make_shared<const harvest::UserRules>(std::move(file.rules));
}

// One entry in the layout the built-in pattern reads, as the last test shows by finding
// old.example.com when no user rule matches.
const std::string old_layout_page = "<a href=\"#\">1.&#160;Old</a><div class=\"abs\">x<br /><span "
                                    "class=\"site\">old.example.com</span>\n";

TEST(UserRules, ComeFirstAndGiveSiteOrAddress) {
    harvest::EntryRules rules(rules_of("# none on this page\n"
                                       "<nothing>(?<site>.+)</nothing>\n"
                                       "<i data-u=\"(?<url>[^\"]*)\">(?<title>.*?)</i>\n"),
                              harvest::baidu_entries);
    const std::string page = old_layout_page + "<i data-u=\"HTTPS://New.Example.com:81/a?b&amp;c\"><em>New</em> one</i>"
                                               "<i data-u=\"mailto:x\">skipped</i>";
    const harvest::FoundEntries found = rules.find(page);
    EXPECT_EQ(found.rule, 3);
    ASSERT_EQ(found.entries.size(), 1u);
    // The site comes from the address: the scheme made http, the host lowered, the port kept, the
    // path dropped; the full address keeps its case with &amp; decoded, the title loses its tags,
    // and the mailto link gives no entry.
    EXPECT_EQ(found.entries[0].site_url, "http://new.example.com:81/");
    EXPECT_EQ(found.entries[0].title, "New one");
    EXPECT_EQ(found.entries[0].full_url, "HTTPS://New.Example.com:81/a?b&c");

    // A site group is taken as the entry pattern takes its group 4: as written.
    harvest::EntryRules site_rules(rules_of("<span class=\"site\">(?<site>[^<]+)</span>"), harvest::baidu_entries);
    const harvest::FoundEntries by_site = site_rules.find(old_layout_page);
    EXPECT_EQ(by_site.rule, 1);
    ASSERT_EQ(by_site.entries.size(), 1u);
    EXPECT_EQ(by_site.entries[0].site_url, "http://old.example.com/");
    EXPECT_EQ(by_site.entries[0].title, "");
    EXPECT_EQ(by_site.entries[0].full_url, "");
}

TEST(UserRules, ThatFindNothingLeaveThePageToTheBuiltInRules) {
    harvest::EntryRules rules(rules_of("<nothing>(?<site>.+)</nothing>"), harvest::baidu_entries);
    const harvest::FoundEntries found = rules.find(old_layout_page);
    // When no user rule matches, rule holds the built-in pattern's constant instead of a line
    // number.
    EXPECT_EQ(found.rule, results::RULE_ENTRY_PATTERN);
    ASSERT_EQ(found.entries.size(), 1u);
    EXPECT_EQ(found.entries[0].site_url, "http://old.example.com/");
}

} // namespace
