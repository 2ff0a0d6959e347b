#include "text/gbk.h"

#include "support/gbk_literal.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using test_support::gbk;

// GBK characters whose trail byte is an ASCII letter or punctuation: a byte-wise
// search would find "a", "A", "," or " " inside them.
const std::string kTrailLowerA = "\x81\x61";
const std::string kTrailUpperA = "\x81\x41";
const std::string kTrailComma = "\x81\x2C";
const std::string kTrailSpace = "\x81\x20";
const std::string kFullWidthSpace = "\xA1\xA1";

struct FindCase {
    std::string text;
    std::string needle;
    std::size_t from;
    bool ignore_case;
    std::size_t expected;
};

TEST(GbkFind, Table) {
    const std::vector<FindCase> cases = {
        {"abcabc", "bc", 0, false, 1},
        {"abcabc", "bc", 2, false, 4},
        {"abcabc", "BC", 0, false, text::npos},
        {"abcABC", "BC", 0, true, 1},
        {"abc", "", 2, false, 2},
        {"abc", "", 3, false, 3},
        {"abc", "a", 4, false, text::npos},
        {"abc", "abcd", 0, false, text::npos},
        // Trail bytes are never the start of a match.
        {kTrailLowerA + "a", "a", 0, false, 2},
        {kTrailLowerA, "a", 0, false, text::npos},
        {kTrailLowerA, "A", 0, true, text::npos},
        // Case folding touches single-byte letters only, never a trail byte.
        {kTrailUpperA, kTrailLowerA, 0, true, text::npos},
        {"x" + kTrailUpperA + "Y", kTrailUpperA + "y", 0, true, 1},
        // A start inside a double-byte character moves on to the next character.
        {gbk(u8"中a"), "a", 1, false, 2},
        {kTrailLowerA + kTrailLowerA, kTrailLowerA, 1, false, 2},
        {"a" + kTrailLowerA + "a", "a", 2, false, 3},
        // A lone lead byte at the end is a character of its own.
        {"ab\xD6", "\xD6", 0, false, 2},
        {"ab\xD6", "\xD6\xD0", 0, false, text::npos},
        {gbk(u8"主关键词"), gbk(u8"键"), 0, false, 4},
        {gbk(u8"主关键词"), gbk(u8"键"), 5, false, text::npos},
    };
    for (const FindCase& c : cases) {
        EXPECT_EQ(text::find(c.text, c.needle, c.from, c.ignore_case), c.expected)
            << "text " << test_support::utf8(c.text) << " needle " << c.needle << " from " << c.from;
    }
}

// Plain model of the rule: walk characters from the first byte, try a match at every
// boundary at or after `from`, folding single-byte letters of the needle only.
std::size_t reference_find(const std::string& text, const std::string& needle, std::size_t from, bool ignore_case) {
    if (from > text.size())
        return text::npos;
    if (needle.empty())
        return from;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (std::size_t pos = 0; pos < text.size(); pos += text::char_length(text, pos)) {
        if (pos < from || text.size() - pos < needle.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < needle.size() && same;) {
            const std::size_t len = text::char_length(needle, i);
            for (std::size_t k = 0; k < len; ++k) {
                const bool fold = ignore_case && len == 1;
                same = same &&
                       (fold ? lower(text[pos + i + k]) == lower(needle[i + k]) : text[pos + i + k] == needle[i + k]);
            }
            i += len;
        }
        if (same)
            return pos;
    }
    return text::npos;
}

// Every text of up to six bytes over an alphabet of ASCII letters and a lead byte, so
// every mix of lead, trail and single bytes meets every start offset.
TEST(GbkFind, AgreesWithCharacterWalkOnEveryShortText) {
    const std::string alphabet = "aA\x81";
    const std::vector<std::string> needles = {"a",
                                              "A",
                                              "\x81"
                                              "a",
                                              "a\x81",
                                              "\x81",
                                              "aa",
                                              "\x81\x81"};
    std::vector<std::string> texts = {""};
    for (std::size_t length = 1, first = 0; length <= 6; ++length) {
        const std::size_t last = texts.size();
        for (std::size_t i = first; i < last; ++i)
            for (char c : alphabet)
                texts.push_back(texts[i] + c);
        first = last;
    }
    for (const std::string& text : texts)
        for (const std::string& needle : needles)
            for (std::size_t from = 0; from <= text.size() + 1; ++from)
                for (bool ignore_case : {false, true})
                    ASSERT_EQ(text::find(text, needle, from, ignore_case),
                              reference_find(text, needle, from, ignore_case))
                        << "text bytes " << testing::PrintToString(text) << " needle " << testing::PrintToString(needle)
                        << " from " << from << " ignore_case " << ignore_case;
}

TEST(GbkCase, ToLowerAndEqualsFoldAsciiLettersOnly) {
    EXPECT_EQ(text::to_lower(gbk(u8"ABC中Z")), gbk(u8"abc中z"));
    EXPECT_EQ(text::to_lower(kTrailUpperA + "Q"), kTrailUpperA + "q");
    EXPECT_EQ(text::to_lower("A\x81"), "a\x81");
    EXPECT_EQ(text::to_lower("[@]^`{"), "[@]^`{");
    EXPECT_TRUE(text::equals_ignore_case("Set-Cookie", "set-COOKIE"));
    EXPECT_FALSE(text::equals_ignore_case(kTrailUpperA, kTrailLowerA));
    EXPECT_FALSE(text::equals_ignore_case("abc", "abcd"));
}

TEST(GbkSpaces, TrimmedAndWithoutSpaces) {
    struct Case {
        std::string text;
        std::string trimmed;
        std::string without_spaces;
    };
    const std::vector<Case> cases = {
        {"", "", ""},
        {"  a b  ", "a b", "ab"},
        {kFullWidthSpace + "a" + kFullWidthSpace + "b " + kFullWidthSpace, "a" + kFullWidthSpace + "b", "ab"},
        {"   ", "", ""},
        {kFullWidthSpace + kFullWidthSpace, "", ""},
        // Tabs and line breaks are not spaces here.
        {"\ta \r\n", "\ta \r\n", "\ta\r\n"},
        // A space that is a trail byte belongs to its character.
        {"a" + kTrailSpace, "a" + kTrailSpace, "a" + kTrailSpace},
        // B0 A1 is one character; the A1 A1 after it is a full-width space.
        {"a\xB0\xA1\xA1\xA1", "a\xB0\xA1", "a\xB0\xA1"},
        // A1 A1 then a lone A1: the last byte is no space.
        {"a\xA1\xA1\xA1", "a\xA1\xA1\xA1", "a\xA1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::trimmed(c.text), c.trimmed) << testing::PrintToString(c.text);
        EXPECT_EQ(text::without_spaces(c.text), c.without_spaces) << testing::PrintToString(c.text);
    }
}

TEST(GbkSplit, Table) {
    struct Case {
        std::string text;
        std::string separator;
        std::vector<std::string> pieces;
    };
    const std::vector<Case> cases = {
        {"", ",", {}},
        {"a", ",", {"a"}},
        {"a,b", ",", {"a", "b"}},
        {"a,,b", ",", {"a", "", "b"}},
        {",a", ",", {"", "a"}},
        {"a,", ",", {"a"}},
        {"a,,", ",", {"a", ""}},
        {",", ",", {""}},
        {",,", ",", {"", ""}},
        {"k1\r\nk2\r\n\r\nk3", "\r\n", {"k1", "k2", "", "k3"}},
        {"k1\r\n", "\r\n", {"k1"}},
        {"a\nb", "\r\n", {"a\nb"}},
        {kTrailComma + ",b", ",", {kTrailComma, "b"}},
        {gbk(u8"甲，乙，，丙"), gbk(u8"，"), {gbk(u8"甲"), gbk(u8"乙"), "", gbk(u8"丙")}},
        {"a,b", "", {"a,b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text::split(c.text, c.separator), c.pieces)
            << testing::PrintToString(c.text) << " at " << testing::PrintToString(c.separator);
}

TEST(GbkReplaceAll, Table) {
    struct Case {
        std::string text;
        std::string from;
        std::string to;
        bool ignore_case;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a<em>b</em>c", "<em>", "", false, "ab</em>c"},
        {"a<EM>b<em>c", "<em>", "", true, "abc"},
        {"a<EM>b", "<em>", "", false, "a<EM>b"},
        // The replacement is not searched again.
        {"aa", "a", "aa", false, "aaaa"},
        // Matches do not overlap; the scan goes on after each one.
        {"aaa", "aa", "X", false, "Xa"},
        {"abc", "", "X", false, "abc"},
        {"", "a", "X", false, ""},
        {kTrailLowerA + "a", "a", "X", false, kTrailLowerA + "X"},
        {kTrailUpperA + "A", "a", "X", true, kTrailUpperA + "X"},
        {gbk(u8"中文中"), gbk(u8"中"), "z", false, gbk(u8"z文z")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text::replace_all(c.text, c.from, c.to, c.ignore_case), c.expected)
            << testing::PrintToString(c.text) << " " << c.from << " -> " << c.to;
}

TEST(GbkUpToZero, EndsAtFirstZeroByte) {
    EXPECT_EQ(text::up_to_zero(std::string_view("ab\0cd\0", 6)), "ab");
    EXPECT_EQ(text::up_to_zero(std::string_view("\0ab", 3)), "");
    EXPECT_EQ(text::up_to_zero(""), "");
    EXPECT_EQ(text::up_to_zero(gbk(u8"中")), gbk(u8"中"));
}

TEST(GbkNumbers, LeadingIntAndTruncatedNumber) {
    struct Case {
        std::string text;
        int leading_int;
        int truncated;
    };
    const std::vector<Case> cases = {
        {"", 0, 0},
        {"abc", 0, 0},
        {"-3", -3, -3},
        {"3.7", 3, 3},
        {"-3.7", -3, -3},
        {"99999999999", INT_MAX, INT_MAX},
        {"-99999999999", INT_MIN, INT_MIN},
        {"2147483647", INT_MAX, INT_MAX},
        {"-2147483648", INT_MIN, INT_MIN},
        {"  42abc", 42, 42},
        {"\r\n\t7", 7, 7},
        {"+5", 5, 5},
        {"- 5", 0, 0},
        {".5", 0, 0},
        {"5.", 5, 5},
        {"1e3", 1, 1000},
        {"2.5E+2x", 2, 250},
        {"1e", 1, 1},
        {"1e999", 1, INT_MAX},
        {"-1e999", -1, INT_MIN},
        {"1e-999", 1, 0},
        {"1,5", 1, 1},
        {gbk(u8"１２"), 0, 0},
        {std::string("7\0"
                     "9",
                     3),
         7, 7},
        // What strtod would also read: none of it is a number a user means.
        {"inf", 0, 0},
        {"nan", 0, 0},
        {"0x1A", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::leading_int(c.text), c.leading_int) << testing::PrintToString(c.text);
        EXPECT_EQ(text::leading_number_truncated(c.text), c.truncated) << testing::PrintToString(c.text);
    }
}

} // namespace
