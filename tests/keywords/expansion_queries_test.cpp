// What the long-tail box's expansion commands ask, and which suggestions they append.

#include "keywords/expansion_queries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/gbk_literal.h"

namespace {

using test_support::gbk;
using Lines = std::vector<std::string>;

TEST(ExpansionQueries, EachLineOnceBlankLinesAsTheEmptyKeyword) {
    struct Case {
        std::string box;
        Lines queries;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"b\r\na\r\nb", {"b", "a"}},                  // a repeated line is asked where it first stands
        {"a\r\n\r\n  \r\nb\r\n\r\n", {"a", "", "b"}}, // blank lines: one empty keyword
        {" a \r\na", {" a ", "a"}},                   // lines are sent as typed
    };
    for (const Case& c : cases)
        EXPECT_EQ(keywords::further_queries(c.box), c.queries) << c.box;
}

TEST(ExpansionQueries, LettersThenDigitsAfterEveryMainKeyword) {
    const Lines queries = keywords::letter_queries(gbk(u8"手机\r\nab\r\n手机"));
    ASSERT_EQ(queries.size(), 72u);
    EXPECT_EQ(queries[0], gbk(u8"手机a"));
    EXPECT_EQ(queries[25], gbk(u8"手机z"));
    EXPECT_EQ(queries[26], gbk(u8"手机0"));
    EXPECT_EQ(queries[35], gbk(u8"手机9"));
    EXPECT_EQ(queries[36], "aba");
    EXPECT_EQ(queries[71], "ab9");
    EXPECT_TRUE(keywords::letter_queries("").empty());
    EXPECT_EQ(keywords::letter_queries("\r\n").front(), "a");
}

TEST(NewSuggestions, TrimmedOnceEachAndNotYetInTheBox) {
    struct Case {
        Lines suggestions;
        std::string box;
        Lines appended;
    };
    const std::string full_width_space = gbk(u8"\u3000");
    const std::vector<Case> cases = {
        {{"x1", "x2"}, "", {"x1", "x2"}},
        {{"x2", "a", "x1"}, "a\r\nb\r\n", {"x2", "x1"}},  // order kept
        {{" a ", "b" + full_width_space}, " a\r\nb", {}}, // compared after trimming
        {{"x", " x", "x "}, "", {"x"}},                   // among themselves too
        {{" x ", "", "   "}, "", {"x"}},                  // appended trimmed, blank ones never
        {{"a"}, "\r\n", {"a"}},
        {{"y"}, "  y" + full_width_space + "\r\n", {}}, // the box's lines trimmed too
        {{gbk(u8"长尾"), gbk(u8"长尾词")}, gbk(u8"长尾\r\n"), {gbk(u8"长尾词")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keywords::new_suggestions(c.suggestions, c.box), c.appended) << c.box;
}

} // namespace
