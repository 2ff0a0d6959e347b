/*
 * Tests for RegexObject, which takes a pattern, a GBK subject and flags in execute and then
 * answers queries about the last run: match and group counts, 1-based match and group texts with
 * byte positions, the pattern text, and a rewrite of the subject through replace_matches. Each
 * query reflects only the most recent execute, so the tests call execute first and read results
 * after it. Cases cover flag behaviour, the harvest entry pattern, empty and invalid input,
 * out-of-range indices, positions after double-byte characters, replacement syntax, zero bytes and
 * a ten-megabyte line. A randomized test checks that the literal-piece shortcut gives the same
 * results as a plain search.
 */
#include "text/regex_object.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "harvest/entry_pattern.h"
#include "support/gbk_literal.h"
#include "support/result_pages.h"

namespace {

using test_support::gbk;
using text::RegexObject;

// The tests below treat this pattern's four groups as lead, title, abstract and site, in that
// order.
constexpr std::string_view entry_pattern = harvest::ENTRY_PATTERN;

// One result entry as the mobile result page writes it, on a line of its own.
std::string entry(std::string_view lead, std::string_view title, std::string_view abs, std::string_view site) {
    // The parameters come in lead, title, abstract, site order, which is not the order of the
    // named fields, so callers must follow this signature.
    return test_support::result_entry({.site = site, .title = title, .lead = lead, .abstract = abs});
}

// Match indices start at 1 and run up to match_count inclusive. With zero matches the loop body
// never runs and the vector stays empty.
std::vector<std::string> all_matches(const RegexObject& regex) {
    std::vector<std::string> texts;
    for (int i = 1; i <= regex.match_count(); ++i)
        texts.push_back(regex.match_text(i));
    return texts;
}

// One row of the flag table. The three flags go to execute in the order case_sensitive,
// multi_line, global_match.
struct MatchCase {
    const char* name;
    std::string pattern;
    std::string subject;
    bool case_sensitive;
    bool multi_line;
    bool global_match;
    std::vector<std::string> expected;
};

class RegexMatching : public testing::TestWithParam<MatchCase> {};

TEST_P(RegexMatching, FindsExactlyTheseMatches) {
    const MatchCase& c = GetParam();
    RegexObject regex;
    // The braced initializer fills the flags struct positionally, so it depends on the field order
    // named on MatchCase.
    ASSERT_TRUE(regex.execute(c.pattern, c.subject, {c.case_sensitive, c.multi_line, c.global_match}));
    EXPECT_EQ(all_matches(regex), c.expected);
}

// Worked example for empty_match_steps_one_character: "a*" on "baa" matches "" at byte 0, then
// moves one character on and takes "aa" at byte 1, then matches "" at the end, byte 3. That gives
// three matches and no endless loop.
INSTANTIATE_TEST_SUITE_P(
    Flags, RegexMatching,
    testing::Values(
        MatchCase{
            "caseless_by_default", "<a>(.*?)</a>", "<A>x</A><a>y</a>", false, true, true, {"<A>x</A>", "<a>y</a>"}},
        MatchCase{"case_sensitive", "<a>(.*?)</a>", "<A>x</A><a>y</a>", true, true, true, {"<a>y</a>"}},
        MatchCase{"global_off_takes_first", "a.", "a1a2a3", false, true, false, {"a1"}},
        MatchCase{"global_takes_all", "a.", "a1a2a3", false, true, true, {"a1", "a2", "a3"}},
        MatchCase{"multi_line_caret", "^b.", "ab1\nb2", false, true, true, {"b2"}},
        MatchCase{"single_line_caret", "^b.", "ab1\nb2", false, false, true, {}},
        MatchCase{"multi_line_dollar_at_lf_only", "a$", "a\r\na\n", false, true, true, {"a"}},
        MatchCase{"single_line_dollar_not_before_final_lf", "a$", "a\n", false, false, true, {}},
        MatchCase{"dot_stops_at_lf", "x.*y", "x1\ny x2y", false, true, true, {"x2y"}},
        MatchCase{"class_spans_lines", "x[^y]z", "x\nz", false, true, true, {"x\nz"}},
        MatchCase{"space_escape_spans_lines", "x\\s*z", "x\r\nz", false, true, true, {"x\r\nz"}},
        MatchCase{"line_feed_escape_spans_lines", "x\\nz", "x\nz", false, true, true, {"x\nz"}},
        MatchCase{"group_spans_lines", "x(-|\\n)z", "x\nz", false, true, true, {"x\nz"}},
        MatchCase{"dot_takes_lone_cr", "x.y", "x\ry", false, true, true, {"x\ry"}},
        MatchCase{"dot_takes_gbk_character_whole", "a.c", gbk(u8"a中c"), false, true, true, {gbk(u8"a中c")}},
        MatchCase{"empty_match_steps_one_character", "a*", "baa", false, true, true, {"", "aa", ""}},
        MatchCase{"empty_class_complement_takes_lf", "x[^]y", "x\ny", false, true, true, {"x\ny"}},
        MatchCase{"unicode_escape", "\\u0041\\x42", "zab", false, true, true, {"ab"}},
        MatchCase{"unset_back_reference_matches_empty", "\\1(a)", "a", false, true, true, {"a"}},
        MatchCase{"lazy_groups_one_entry_each",
                  "<b>(.*?)</b>",
                  "<b>1</b><b>2</b>",
                  false,
                  true,
                  true,
                  {"<b>1</b>", "<b>2</b>"}}),
    [](const testing::TestParamInfo<MatchCase>& case_info) { return std::string(case_info.param.name); });

// Default flags are shown to be caseless and global: the uppercase tags still match and both good
// entries are found. The first entry fails because its title holds a line feed, which the
// pattern's title part does not cross.
TEST(RegexObject, EntryPatternWithDefaultsFindsUpperCaseTagsAndSkipsEntriesBrokenByLineFeed) {
    const std::string page = "<html>\n" + entry("1", "Broken\nTitle", "abs", "a.com") +
                             entry("2", gbk(u8"标题<em>二</em>"), "abs", "b.com") + entry("3", "Three", "abs", "c.com");
    std::string upper = page;
    const std::string tag = "</a><div class=\"abs\">";
    // rfind picks the last occurrence, so only the third entry gets uppercase tags. The second
    // entry stays lowercase, and one run covers both cases.
    upper.replace(upper.rfind(tag), tag.size(), "</A><DIV CLASS=\"abs\">");

    RegexObject regex;
    ASSERT_TRUE(regex.execute(entry_pattern, upper));
    ASSERT_EQ(regex.match_count(), 2);
    EXPECT_EQ(regex.submatch_text(1, 2), gbk(u8"标题<em>二</em>"));
    EXPECT_EQ(regex.submatch_text(1, 4), "b.com");
    EXPECT_EQ(regex.submatch_text(2, 2), "Three");
    EXPECT_EQ(regex.submatch_text(2, 4), "c.com");
    // The count is per match, not per subject, so four groups give 4 even though there are two
    // matches.
    EXPECT_EQ(regex.submatch_count(), 4);
}

TEST(RegexObject, GroupTwoIsTheTitleAndGroupOneWhatPrecedesIt) {
    RegexObject regex;
    ASSERT_TRUE(regex.execute(entry_pattern, entry("lead", "Title", "Abs", "site.cn")));
    ASSERT_EQ(regex.match_count(), 1);
    // The first ">" on the line opens the match, so group 1 spans the link's tag too.
    EXPECT_EQ(regex.submatch_text(1, 1), "<a href=\"/x\">lead");
    EXPECT_EQ(regex.submatch_text(1, 2), "Title");
    EXPECT_EQ(regex.submatch_text(1, 3), "Abs");
    EXPECT_EQ(regex.submatch_text(1, 4), "site.cn");
}

TEST(RegexObject, EmptySubjectRunsAndFindsNothing) {
    RegexObject regex;
    EXPECT_TRUE(regex.execute(entry_pattern, ""));
    EXPECT_EQ(regex.match_count(), 0);
    EXPECT_EQ(regex.submatch_count(), 0);
    // Position starts at 7 so the test shows the call really writes it. With no matches at all it
    // becomes -2, unlike the 0 that RegexOutOfRange expects when matches exist but the index lies
    // outside them.
    int position = 7;
    EXPECT_EQ(regex.match_text(1, &position), "");
    EXPECT_EQ(position, -2);
}

// After a failed execute every result query is empty, including the results of the earlier
// successful run. pattern_text alone keeps the new, rejected pattern.
TEST(RegexObject, InvalidPatternFailsWithNothingToReport) {
    RegexObject regex;
    ASSERT_TRUE(regex.execute("(a)", "aaa"));
    EXPECT_FALSE(regex.execute("(", "aaa"));
    EXPECT_EQ(regex.match_count(), 0);
    EXPECT_EQ(regex.submatch_count(), 0);
    EXPECT_EQ(regex.match_text(1), "");
    EXPECT_EQ(regex.submatch_text(1, 1), "");
    EXPECT_EQ(regex.replace_matches("b"), "");
    // The engine still holds the rejected pattern.
    EXPECT_EQ(regex.pattern_text(), "(");
}

// A fresh object answers each query with empty values, zero counts, and position -2.
TEST(RegexObject, QueriesBeforeAnyExecuteAreEmpty) {
    RegexObject regex;
    EXPECT_EQ(regex.match_count(), 0);
    EXPECT_EQ(regex.submatch_count(), 0);
    EXPECT_EQ(regex.pattern_text(), "");
    EXPECT_EQ(regex.replace_matches("x"), "");
    int position = 7;
    EXPECT_EQ(regex.submatch_text(1, 1, &position), "");
    EXPECT_EQ(position, -2);
}

// The first run leaves three matches of two groups each. The second must replace both counts
// rather than keep the larger of the old and new values.
TEST(RegexObject, SecondExecuteReplacesEverything) {
    RegexObject regex;
    ASSERT_TRUE(regex.execute("(a)(b)", "ab ab ab"));
    ASSERT_EQ(regex.match_count(), 3);
    ASSERT_EQ(regex.submatch_count(), 2);

    ASSERT_TRUE(regex.execute("x(.)", "x1"));
    EXPECT_EQ(regex.match_count(), 1);
    EXPECT_EQ(regex.submatch_count(), 1);
    EXPECT_EQ(regex.match_text(1), "x1");
    EXPECT_EQ(regex.submatch_text(1, 1), "1");
    // The new pattern has only one group, so group 2 is now out of range and gives empty text.
    EXPECT_EQ(regex.submatch_text(1, 2), "");
    EXPECT_EQ(regex.match_text(2), "");
    EXPECT_EQ(regex.pattern_text(), "x(.)");

    // Same pattern, other flags: the case rule must follow the flags.
    ASSERT_TRUE(regex.execute("x(.)", "X1", {.case_sensitive = true}));
    // The same pattern with the case-sensitive flag must not reuse a caseless compile: "x" misses
    // "X1" here, and then matches again once the flags return to their defaults.
    EXPECT_EQ(regex.match_count(), 0);
    ASSERT_TRUE(regex.execute("x(.)", "X1"));
    EXPECT_EQ(regex.match_count(), 1);
}

// submatch_count depends on there being a match. The entry pattern's four groups still give 0 when
// nothing matched.
TEST(RegexObject, SubmatchCountIsZeroWithoutMatch) {
    RegexObject regex;
    ASSERT_TRUE(regex.execute(entry_pattern, "<p>no entry here</p>"));
    EXPECT_EQ(regex.submatch_count(), 0);
}

struct IndexCase {
    int match_index;
    int group_index; // 0: ask for the whole match
};

// "(a)(b)" on "xxab" gives exactly one match with two groups. Each index row in the table falls
// outside that, whether as match 0, a negative match, match 2, group 3 or a negative group.
class RegexOutOfRange : public testing::TestWithParam<IndexCase> {};

TEST_P(RegexOutOfRange, GivesEmptyTextAndPositionZero) {
    const IndexCase& c = GetParam();
    RegexObject regex;
    ASSERT_TRUE(regex.execute("(a)(b)", "xxab"));
    // The 7 is a marker: the out-of-range path must overwrite it with 0, not leave it as it was.
    int position = 7;
    const std::string text = c.group_index == 0 ? regex.match_text(c.match_index, &position)
                                                : regex.submatch_text(c.match_index, c.group_index, &position);
    EXPECT_EQ(text, "");
    EXPECT_EQ(position, 0);
}

INSTANTIATE_TEST_SUITE_P(Indices, RegexOutOfRange,
                         testing::Values(IndexCase{0, 0}, IndexCase{-1, 0}, IndexCase{2, 0}, IndexCase{INT_MAX, 0},
                                         IndexCase{INT_MIN, 0}, IndexCase{1, -1}, IndexCase{1, 3},
                                         IndexCase{1, INT_MAX}, IndexCase{0, 1}, IndexCase{2, 1}));

struct PositionCase {
    const char* name;
    std::string pattern;
    std::string subject;
    int match_index;
    int group_index; // 0: whole match
    std::string expected_text;
    int expected_position;
};

class RegexPosition : public testing::TestWithParam<PositionCase> {};

// The position is a byte offset into the original subject. For a group, it is found by searching
// the group's text from the start of its match.
TEST_P(RegexPosition, IsTheByteOffsetInTheSubject) {
    const PositionCase& c = GetParam();
    RegexObject regex;
    ASSERT_TRUE(regex.execute(c.pattern, c.subject));
    int position = 7;
    const std::string text = c.group_index == 0 ? regex.match_text(c.match_index, &position)
                                                : regex.submatch_text(c.match_index, c.group_index, &position);
    EXPECT_EQ(text, c.expected_text);
    EXPECT_EQ(position, c.expected_position);
}

// Worked numbers: in "中文字x" the character 中 takes two bytes, so "文." starts at byte 2, and the dot
// takes 字 whole. In "汉<b>字</b>" the bytes are 2 for 汉 and 3 for "<b>", so group 1 starts at byte
// 5. In "x-x", group 2 reports 0 because searching for "x" from the match start finds the first x.
// An unmatched optional group reports its match start, here 1. When the lone lead byte turns the
// text into "b?", that text is absent from the subject bytes, which gives -2.
INSTANTIATE_TEST_SUITE_P(Positions, RegexPosition,
                         testing::Values(
                             // Two double-byte characters: character index 2, byte offset 4.
                             PositionCase{"after_gbk_characters", "<a>", gbk(u8"中文<a>"), 1, 0, "<a>", 4},
                             PositionCase{"first_match", "a", "aaa", 1, 0, "a", 0},
                             // Searching from a byte before the character index would report 0 here.
                             PositionCase{"repeated_text", "a", "aaa", 2, 0, "a", 1},
                             PositionCase{"repeated_text_last", "a", "aaa", 3, 0, "a", 2},
                             PositionCase{"gbk_match_text", gbk(u8"文."), gbk(u8"中文字x"), 1, 0, gbk(u8"文字"), 2},
                             // A group is searched for from the start of its match.
                             PositionCase{"group", "<b>(.*?)</b>", gbk(u8"汉<b>字</b>"), 1, 1, gbk(u8"字"), 5},
                             PositionCase{"group_text_also_earlier_in_match", "(x)-(x)", "x-x", 1, 2, "x", 0},
                             PositionCase{"group_not_taking_part", "a(z)?", "ba", 1, 1, "", 1},
                             PositionCase{"not_found_after_conversion", "b.", "ab\x81", 1, 0, "b?", -2}),
                         [](const testing::TestParamInfo<PositionCase>& case_info) {
                             return std::string(case_info.param.name);
                         });

// The expected text is written in UTF-8 and turned into GBK by gbk() when compared, while the
// pattern and replacement stay ASCII.
struct ReplaceCase {
    const char* name;
    std::string pattern;
    bool global_match;
    std::string replacement;
    std::u8string expected;
};

class RegexReplace : public testing::TestWithParam<ReplaceCase> {};

TEST_P(RegexReplace, ReplacesTheMatchesOfTheLastExecute) {
    const ReplaceCase& c = GetParam();
    RegexObject regex;
    // The default caseless flag lets "k" match the "K2" entry. Worked global example: "\S+" after
    // "k1=" takes "v1;" up to the space, so "[$2:$1]" yields "[v1;:1]".
    ASSERT_TRUE(regex.execute(c.pattern, gbk(u8"k1=v1; K2=值2"), {.global_match = c.global_match}));
    EXPECT_EQ(regex.replace_matches(c.replacement), gbk(c.expected));
}

// Replacement rules shown here: $$ is a dollar, $& the whole match, $` and $' the text before and
// after it. A group number the pattern lacks, and $0, stay literal. "$10" with one group is read
// as $1 followed by "0", and an unmatched group gives empty text.
INSTANTIATE_TEST_SUITE_P(
    Replacements, RegexReplace,
    testing::Values(ReplaceCase{"global", "k(\\d)=(\\S+)", true, "[$2:$1]", u8"[v1;:1] [值2:2]"},
                    ReplaceCase{"first_only", "k(\\d)=(\\S+)", false, "[$2:$1]", u8"[v1;:1] K2=值2"},
                    ReplaceCase{"whole_match_and_dollar", "k\\d", true, "$$$&", u8"$k1=v1; $K2=值2"},
                    ReplaceCase{"before_and_after", "; ", false, "<$`|$'>", u8"k1=v1<k1=v1|K2=值2>K2=值2"},
                    ReplaceCase{"missing_group_stays_literal", "k(\\d)", false, "$2$0$", u8"$2$0$=v1; K2=值2"},
                    ReplaceCase{"two_digits_fall_back_to_one", "k(\\d)", false, "$10", u8"10=v1; K2=值2"},
                    ReplaceCase{"group_not_taking_part", "k(z)?\\d", true, "<$1>", u8"<>=v1; <>=值2"},
                    ReplaceCase{"no_match_keeps_subject", "zzz", true, "x", u8"k1=v1; K2=值2"}),
    [](const testing::TestParamInfo<ReplaceCase>& case_info) { return std::string(case_info.param.name); });

// Both inputs stop at their first zero byte: the pattern becomes "b" and the subject "ab". That
// gives one match, and "ab" is rewritten to "ac".
TEST(RegexObject, TextsEndAtTheirFirstZeroByte) {
    RegexObject regex;
    const std::string subject("ab\0ab", 5);
    const std::string pattern("b\0zzz", 5);
    ASSERT_TRUE(regex.execute(pattern, subject));
    EXPECT_EQ(regex.match_count(), 1);
    EXPECT_EQ(regex.pattern_text(), "b");
    EXPECT_EQ(regex.replace_matches("c"), "ac");
}

// Each subject holds a byte that is not a complete GBK character. The test asks only that execute
// succeeds, each match text is non-empty, and positions stay at -2 or above.
TEST(RegexObject, InvalidGbkAndLoneLeadBytesDoNotBreakMatching) {
    for (const std::string& subject :
         {std::string("\xFF<a>x\x81"), std::string("<a>x\x81\x20<a>y"), std::string("\x81")}) {
        RegexObject regex;
        ASSERT_TRUE(regex.execute("<a>.", subject));
        for (int i = 1; i <= regex.match_count(); ++i) {
            int position = 0;
            EXPECT_FALSE(regex.match_text(i, &position).empty());
            EXPECT_GE(position, -2);
        }
    }
}

// A page of ten megabytes on one line: the lazy groups must neither run out of stack
// nor hit the engine's step limit, and an entry right at the end is still found.
TEST(RegexObject, TenMegabyteLineWithManyTagsAndOneLongEntry) {
    // Reserving up front avoids repeated reallocations while about ten million bytes of cells are
    // built with no line break.
    std::string page;
    page.reserve(10'500'000);
    while (page.size() < 10'000'000)
        page += "<td class=\"x\">cell</td>";
    RegexObject regex;
    ASSERT_TRUE(regex.execute(entry_pattern, page));
    // Thousands of ">" and "</a>"-like tags give the lazy groups many false starts, but none form
    // a full entry.
    EXPECT_EQ(regex.match_count(), 0);

    // entry is given an empty lead, so anything group 1 holds beyond the entry's own tag comes
    // from the cells before it.
    page += entry("", "Last", "a", "z.cn");
    ASSERT_TRUE(regex.execute(entry_pattern, page));
    ASSERT_EQ(regex.match_count(), 1);
    EXPECT_EQ(regex.submatch_text(1, 2), "Last");
    EXPECT_GT(regex.submatch_text(1, 1).size(), 9'000'000u); // from the line's first ">"
    EXPECT_EQ(regex.submatch_text(1, 4), "z.cn");
}

// Random pages of the pieces patterns look for. "(?#)" is an empty comment: the same
// pattern, but one whose matches are searched for from every position with no shortcut.
TEST(RegexObject, ShortcutForLiteralPiecesNeverChangesResults) {
    // The patterns mix literal pieces, lazy and greedy groups, anchors, lookaround, alternation
    // and optional characters, so a shortcut keyed on literals meets each of these shapes.
    const std::vector<std::string> patterns = {std::string(entry_pattern),
                                               "a(.*?)b(.+)c",
                                               "^x.?y$",
                                               "(?<=q)ab(?=c)",
                                               "x[^\\n]*?y\\s?z",
                                               "K.*s",
                                               "(a(b.)*?)c{2}",
                                               "(a|b)c",
                                               "ab?c",
                                               ".b\\r?",
                                               "\\d*a.*?</span>",
                                               "a\\s*b.*?c",
                                               "ab|cz"};
    const std::vector<std::string> tokens = {">",
                                             "&#160;",
                                             "</a>",
                                             "</A>",
                                             "<div class=\"abs\">",
                                             "<br /><span class=\"site\">",
                                             "</span>",
                                             "\n",
                                             "\r",
                                             "a",
                                             "b",
                                             "c",
                                             "x",
                                             "y",
                                             "z",
                                             "q",
                                             "K",
                                             "s",
                                             gbk(u8"中"),
                                             "1",
                                             " "};
    // The fixed seed makes the 400 subjects the same on every run, so a failure can be reproduced.
    std::mt19937 random(12345);
    std::uniform_int_distribution<std::size_t> pick(0, tokens.size() - 1);
    // A length of 0 is possible, so empty subjects are among the cases too.
    std::uniform_int_distribution<int> length(0, 40);
    std::vector<std::string> subjects(400);
    for (std::string& subject : subjects)
        for (int n = length(random); n > 0; --n)
            subject += tokens[pick(random)];

    for (const std::string& pattern : patterns) {
        for (const bool case_sensitive : {false, true}) {
            // Each object is reused across all subjects, so this also checks that a new execute
            // fully replaces the previous results.
            RegexObject fast;
            RegexObject plain;
            for (const std::string& subject : subjects) {
                ASSERT_TRUE(fast.execute(pattern, subject, {.case_sensitive = case_sensitive}));
                // The empty comment changes the pattern text but not what it matches. Any
                // difference between the two objects therefore comes from how the search is
                // started.
                ASSERT_TRUE(plain.execute("(?#)" + pattern, subject, {.case_sensitive = case_sensitive}));
                ASSERT_EQ(fast.match_count(), plain.match_count()) << pattern << " on " << subject;
                for (int i = 1; i <= fast.match_count(); ++i) {
                    int fast_position = 0;
                    int plain_position = 0;
                    ASSERT_EQ(fast.match_text(i, &fast_position), plain.match_text(i, &plain_position));
                    // Positions are compared as well as texts, because a shortcut that began its
                    // search elsewhere could find the same text at another offset.
                    ASSERT_EQ(fast_position, plain_position);
                    for (int g = 1; g <= fast.submatch_count(); ++g)
                        ASSERT_EQ(fast.submatch_text(i, g), plain.submatch_text(i, g)) << pattern << " on " << subject;
                }
            }
        }
    }
}

} // namespace
