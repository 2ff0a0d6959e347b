/*
 * Checks how a result page turns into entries and how its request address is built. page_entries
 * gives each entry's site address and cleaned title. clean_title drops em tags and keeps at most
 * the last 30 bytes without splitting a GBK character. One test runs ENTRY_PATTERN over the whole
 * page and expects page_entries to find the very same entries on every layout tried. Other tests
 * cover malformed, empty, entryless and very large pages.
 */
#include "harvest/result_page.h"

#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "harvest/entry_pattern.h"
#include "support/gbk_literal.h"
#include "support/result_pages.h"

using test_support::gbk;

namespace {

// One result entry as the mobile page writes it, on a line of its own.
std::string entry(std::string_view title, std::string_view site) {
    // result_entry takes the site first, the reverse of this helper.
    return test_support::result_entry(site, title);
}

// A fresh RegexObject for each call, so no state is carried between pages.
std::vector<harvest::PageEntry> entries_of(std::string_view page) {
    text::RegexObject regex;
    return harvest::page_entries(regex, page);
}

// name becomes the suffix of the generated test's name.
struct TitleCase {
    const char* name;
    std::string raw;
    std::string cleaned;
};

class TitleCleaning : public testing::TestWithParam<TitleCase> {};

TEST_P(TitleCleaning, OnePageEntry) {
    const auto found = entries_of(entry(GetParam().raw, "www.example.com"));
    ASSERT_EQ(found.size(), 1u);
    // The UTF-8 form makes a GBK title readable in a failure message.
    EXPECT_EQ(found[0].title, GetParam().cleaned) << test_support::utf8(found[0].title);
    EXPECT_EQ(found[0].site_url, "http://www.example.com/");
}

const std::string zhong15 = gbk(u8"中中中中中中中中中中中中中中中"); // 30 bytes, trail bytes >= 0x80
const std::string guo16 = gbk(u8"国国国国国国国国国国国国国国国国"); // 32 bytes

// Worked cuts. 10 digits plus 30 'y' is 40 bytes, so the last 30 remain. The em case is 39 bytes
// with tags but 30 without, so it stays whole. "a" plus 30 GBK bytes drops only the "a". In the
// 33-byte case the last 30 would start at byte 3, the trail byte of the second character, so the
// cut moves to byte 4 and keeps 29 bytes.
INSTANTIATE_TEST_SUITE_P(Titles, TitleCleaning,
                         testing::Values(TitleCase{"EmRemoved", "<em>Foo</em> bar", "Foo bar"},
                                         TitleCase{"EmAnyCase", "<EM>a</Em>b<eM>c</EM>", "abc"},
                                         TitleCase{"ThirtyBytesStayWhole", std::string(30, 'x'), std::string(30, 'x')},
                                         TitleCase{"LongCutToLastThirty", "0123456789" + std::string(30, 'y'),
                                                   std::string(30, 'y')},
                                         TitleCase{"TagsRemovedBeforeTheCut", "<em>" + std::string(28, 'z') + "</em>ab",
                                                   std::string(28, 'z') + "ab"},
                                         TitleCase{"CutOnBoundary", "a" + zhong15, zhong15},
                                         // 33 bytes: the last 30 would start inside the first character.
                                         TitleCase{"CutNeverHalvesACharacter", guo16 + "a", guo16.substr(4) + "a"},
                                         TitleCase{"ChineseWithEm", gbk(u8"<em>中文</em>标题"), gbk(u8"中文标题")}),
                         [](const testing::TestParamInfo<TitleCase>& case_info) { return case_info.param.name; });

// One page holds seven entries. Only those that are whole and on one line must be found, in the
// order they appear.
TEST(PageEntries, FindsEveryWellFormedEntryInPageOrder) {
    std::string page = "<html><body>\n";
    page += entry("first", "a.example.com");
    // Fields missing: no no-break space, no site span, no abs block.
    page += "<a href=\"#\">2.no-break-space missing</a><div class=\"abs\">x<br /><span "
            "class=\"site\">b.example.com</span>\n";
    page += "<a href=\"#\">3.&#160;no site</a><div class=\"abs\">x<br /></div>\n";
    page += "<a href=\"#\">4.&#160;no abs</a><span class=\"site\">d.example.com</span>\n";
    // A line feed inside an entry breaks only that entry.
    page += "<a href=\"#\">5.&#160;broken\ntitle</a><div class=\"abs\">x<br /><span class=\"site\">e.com</span>\n";
    // Tags in upper case still match: letter case is ignored.
    page += "<A HREF=\"#\">6.&#160;upper</A><DIV CLASS=\"ABS\">x<BR /><SPAN CLASS=\"SITE\">F.example.com</SPAN>\n";
    page += entry(gbk(u8"最后"), gbk(u8"中文.cn"));
    page += "</body></html>";

    const auto found = entries_of(page);
    // Only the first, the upper-case and the GBK entries are whole. Each of the others lacks a
    // part or is split by a line feed.
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].site_url, "http://a.example.com/");
    EXPECT_EQ(found[0].title, "first");
    // The site keeps its letter case as shown, "F" included.
    EXPECT_EQ(found[1].site_url, "http://F.example.com/");
    EXPECT_EQ(found[1].title, "upper");
    // GBK bytes in a host and a title pass through unchanged.
    EXPECT_EQ(found[2].site_url, gbk(u8"http://中文.cn/"));
    EXPECT_EQ(found[2].title, gbk(u8"最后"));
}

// Entries as the pattern finds them on the whole page, without any narrowing first.
std::vector<harvest::PageEntry> whole_page_matches(std::string_view page) {
    text::RegexObject regex;
    regex.execute(harvest::ENTRY_PATTERN, page);
    std::vector<harvest::PageEntry> found;
    // Matches are numbered from 1. Submatch 2 is the raw title and submatch 4 the displayed site.
    for (int j = 1; j <= regex.match_count(); ++j)
        found.push_back(
            {harvest::site_from_display(regex.submatch_text(j, 4)), harvest::clean_title(regex.submatch_text(j, 2))});
    return found;
}

TEST(PageEntries, SameEntriesAsThePatternOnTheWholePage) {
    const std::string a = entry("a", "a.com");
    const std::string b = entry("b", "b.com");
    // The same entry without its trailing line feed, to try entries that end a page or share a
    // line.
    const std::string no_lf_a = a.substr(0, a.size() - 1);
    const std::string pages[] = {
        no_lf_a,                                                                     // one line, no line feed
        "x\n" + no_lf_a,                                                             // last line without line feed
        no_lf_a + no_lf_a + "\n" + b,                                                // two entries on one line
        "<p>&#160;</p>\n" + a + "<p>&#160;&#160;</p>\n" + b,                         // marker lines without an entry
        no_lf_a + "\r\n" + b.substr(0, b.size() - 1) + "\r\n",                       // CR LF line ends
        ">t&#160;\n" + b,                                                            // marker before a line feed
        "<a>1.&#160;x</a>\n<div class=\"abs\">y<br /><span class=\"site\">z</span>", // entry across lines
        gbk(u8"中>文&#160;标题</a><div class=\"abs\">摘要<br /><span class=\"site\">网.cn</span>"),
    };
    // Count, site and title must agree for each page in the list.
    for (const std::string& page : pages) {
        const auto expected = whole_page_matches(page);
        const auto found = entries_of(page);
        ASSERT_EQ(found.size(), expected.size()) << page;
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].site_url, expected[i].site_url) << page;
            EXPECT_EQ(found[i].title, expected[i].title) << page;
        }
    }
}

TEST(PageEntries, EmptyAndEntrylessPagesGiveNothing) {
    EXPECT_TRUE(entries_of("").empty());
    EXPECT_TRUE(entries_of("<html>no results</html>").empty());
    // Bytes that are not valid GBK still give an empty list.
    EXPECT_TRUE(entries_of(std::string("\x81\xFF\x80", 3)).empty());
}

TEST(PageEntries, HugePageStillYieldsItsEntries) {
    std::string page;
    // 10 MiB of filler lines, each holding a no-break-space marker and a closing </a> but never a
    // whole entry. One real entry follows at the very end.
    page.reserve(10u << 20);
    while (page.size() < (10u << 20))
        page += "<p>filler &#160; text</a> without the rest of an entry</p>\n";
    page += entry("tail", "tail.example.com");
    const auto found = entries_of(page);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].site_url, "http://tail.example.com/");
}

TEST(ResultPageUrl, HugePageIndexDoesNotOverflowTheOffset) {
    // Page index INT_MAX times 10 results per page gives pn=21474836470, a value past the int
    // range, which must still appear in full.
    const std::string url = harvest::result_page_url("http://h", "%61", INT_MAX);
    EXPECT_NE(url.find("&word=%61&pn=21474836470&rn=10&"), std::string::npos) << url;
}

} // namespace
