// Which part of a container of today's layout holds the result's title.
#include "harvest/title_markup.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "harvest/entry_rules.h"
#include "results/result_row.h"

namespace {

// A container and the title markup expected in it; nullopt when the container holds no title.
struct TitleCase {
    const char* name;
    std::string container;
    std::optional<std::string> markup;
};

class TitleOfAContainer : public testing::TestWithParam<TitleCase> {};

TEST_P(TitleOfAContainer, IsTheFirstH3ElseTheFirstTitleClass) {
    const std::optional<std::string_view> found = harvest::title_markup(GetParam().container);
    ASSERT_EQ(found.has_value(), GetParam().markup.has_value());
    if (found) {
        EXPECT_EQ(std::string(*found), *GetParam().markup);
    }
}

// The cases show several rules. An h3 anywhere wins over an earlier title class, and its close tag
// may differ in case and carry a space. A title runs to the close tag that matches its own name,
// counting nested elements of that name. A void or self-closing title element is skipped. An
// unclosed title runs to the end of the container, while an unclosed h3 yields nothing, so a later
// title class is used.
INSTANTIATE_TEST_SUITE_P(
    Containers, TitleOfAContainer,
    testing::Values(
        TitleCase{"H3Only", "<div><h3 class=\"t\">Alpha</h3><p>abstract</p></div>", "Alpha"},
        TitleCase{"TitleClassOnly", "<div><p class=\"cu-title\">Beta <em>b</em></p><p>x</p></div>", "Beta <em>b</em>"},
        TitleCase{"H3FirstWins", "<h3>Head</h3><span class=\"c-title-text\">Span</span>", "Head"},
        TitleCase{"H3SecondStillWins", "<span class=\"c-title-text\">Span</span><H3 id=x>Head</H3 >", "Head"},
        TitleCase{"NestedTitleElements",
                  "<div class=\"c-title\"><div class=\"c-title-text\"><div>in</div>ner</div>tail</div><div>no</div>",
                  "<div class=\"c-title-text\"><div>in</div>ner</div>tail"},
        TitleCase{"NestedElementsCloseByNameInAnyLetterCase",
                  "<div class=\"c-title\"><DIV>in</Div>ner</div>tail<div>no</div>", "<DIV>in</Div>ner"},
        TitleCase{"LetterCaseAndOtherClasses", "<A CLASS='Result C-TITLE' href=\"/\">Gamma</a>", "Gamma"},
        TitleCase{"SubtitleIsNotATitle",
                  "<p class=\"subtitle-note\">note</p><p class=\"titlebar\">bar</p><span class=\"c-title\">Real</span>",
                  "Real"},
        TitleCase{"ClassInsideAnotherAttribute",
                  "<a data-x='<b class=\"c-title\">' title=\"c-title\">x</a><b class=c-title>Delta</b>", "Delta"},
        TitleCase{"VoidOrSelfClosingTitleSkipped",
                  "<img class=\"c-title\" src=\"a.png\"><i class=\"c-title\"/><em class=\"c-title\">Eps</em>", "Eps"},
        TitleCase{"UnclosedTitleRunsToTheEnd", "<p>x</p><span class=\"c-title\">Zeta <b>z</b>", "Zeta <b>z</b>"},
        TitleCase{"UnclosedH3IsNone", "<h3>open<p class=\"c-title\">Eta</p>", "Eta"},
        TitleCase{"NoTitle", "<div class=\"c-abstract\">text</div><h30>no</h30>", std::nullopt}),
    [](const testing::TestParamInfo<TitleCase>& case_info) { return case_info.param.name; });

// A class list names a title when one of its classes holds "title" as a whole word, bounded by the
// start, the end, "-" or "_", in any letter case. Whitespace separates classes, so "entitled",
// "c-titles" and "ti-tle" fail.
TEST(NamesATitle, OnlyTitleAsAWordOfItsOwn) {
    for (const char* yes : {"title", "c-title", "cu-title", "c-title-text", "Title_main", "c_title", "a  C-TITLE\tb"})
        EXPECT_TRUE(harvest::names_a_title(yes)) << yes;
    for (const char* no :
         {"", "subtitle-note", "titlebar", "entitled", "c-titles", "sub_titles", "ti-tle", "c-abstract"})
        EXPECT_FALSE(harvest::names_a_title(no)) << no;
}

// Through the built-in rules: a page of today's layout whose titles sit in title classes,
// one of them markup-looking text that must stay text.
TEST(TodaysLayoutTitles, ComeFromTitleClassesAndStayPlainText) {
    // The first title's em tag is dropped and its spaces collapse to "One 1". The second title's
    // entities decode into the text "<b>x</b>" and are not stripped as tags. The third container
    // has only a subtitle class, so its entry keeps an empty title.
    const std::string page =
        "<div data-log=\"{&quot;mu&quot;:&quot;http://a.com/1&quot;}\"><p class=\"cu-title\"> One  <em>1</em></p>"
        "</div>\n<div data-log='{\"mu\":\"http://b.com/2\"}'><span class=\"c-title-text\">&lt;b&gt;x&lt;/b&gt;"
        "</span></div>\n<div data-log='{\"mu\":\"http://c.com/3\"}'><p class=\"subtitle-note\">note</p></div>\n";
    // No entry of the older layout is on the page, so find falls through to the rule for today's
    // layout.
    harvest::EntryRules rules(nullptr, harvest::baidu_entries);
    const harvest::FoundEntries found = rules.find(page);
    EXPECT_EQ(found.rule, results::RULE_TODAYS_LAYOUT);
    ASSERT_EQ(found.entries.size(), 3U);
    EXPECT_EQ(found.entries[0].title, "One 1");
    EXPECT_EQ(found.entries[1].title, "<b>x</b>");
    EXPECT_EQ(found.entries[2].title, "");
}

} // namespace
