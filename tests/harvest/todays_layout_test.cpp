// The rules in their order on pages of both layouts: which rule gives the entries, and
// what each entry reads as.
#include "harvest/todays_layout.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harvest/entry_rules.h"
#include "results/result_row.h"
#include "support/gbk_literal.h"
#include "support/result_pages.h"

using test_support::gbk;

namespace {

// One entry of the older layout, on a line of its own.
std::string old_entry(std::string_view title, std::string_view site) {
    return test_support::result_entry(site, title);
}

// A container of today's layout with its data-log value written as given.
std::string container(std::string_view data_log_attribute, std::string_view inside) {
    return "<div class=\"c-result result\" tpl=\"www_index\" " + std::string(data_log_attribute) + ">\n" +
           std::string(inside) + "\n</div>\n";
}

struct Expected {
    std::string site_url;
    std::string title;
    std::string full_url;
};

struct PageCase {
    const char* name;
    std::string page; // GBK, as fetch_page hands it over
    int rule;
    std::vector<Expected> entries;
};

class RulesOnPages : public testing::TestWithParam<PageCase> {};

TEST_P(RulesOnPages, GiveTheEntriesOfTheFirstRuleThatFindsAny) {
    harvest::EntryRules rules(nullptr, harvest::baidu_entries);
    const harvest::FoundEntries found = rules.find(GetParam().page);
    EXPECT_EQ(found.rule, GetParam().rule);
    ASSERT_EQ(found.entries.size(), GetParam().entries.size());
    for (std::size_t i = 0; i < found.entries.size(); ++i) {
        EXPECT_EQ(found.entries[i].site_url, GetParam().entries[i].site_url) << i;
        EXPECT_EQ(found.entries[i].title, GetParam().entries[i].title)
            << i << " " << test_support::utf8(found.entries[i].title);
        EXPECT_EQ(found.entries[i].full_url, GetParam().entries[i].full_url) << i;
    }
    // The same object reads the next page the same way.
    EXPECT_EQ(rules.find(GetParam().page).entries.size(), found.entries.size());
}

const std::string quot_container =
    container("data-log=\"{&quot;order&quot;:1,&quot;mu&quot;:&quot;http://www.a.com/x?y=1&amp;z=2&quot;}\"",
              "<h3 class=\"c-title\">Alpha</h3><p>abstract</p>");

INSTANTIATE_TEST_SUITE_P(
    Pages, RulesOnPages,
    testing::Values(
        PageCase{"OldLayoutUnchanged",
                 "<html>\n" + old_entry("<em>Foo</em> bar", "www.example.com") + old_entry("two", "B.example.com"),
                 results::RULE_ENTRY_PATTERN,
                 {{"http://www.example.com/", "Foo bar", ""}, {"http://B.example.com/", "two", ""}}},
        PageCase{"QuotEncodedJson",
                 quot_container,
                 results::RULE_TODAYS_LAYOUT,
                 {{"http://www.a.com/", "Alpha", "http://www.a.com/x?y=1&z=2"}}},
        PageCase{"SingleQuotedAttribute",
                 container("data-log='{\"order\":2,\"mu\":\"https://B.Example.org/p\"}'", "<h3>Beta</h3>"),
                 results::RULE_TODAYS_LAYOUT,
                 {{"http://b.example.org/", "Beta", "https://B.Example.org/p"}}},
        // \u escapes GBK can spell become GBK; one it cannot (Thai, an emoji) is
        // percent-encoded in the address rather than turned into a "?" that would cut it.
        PageCase{"JsonEscapes",
                 container(R"(data-log='{"mu":"http:\/\/c.com\/a\u003fq=\u4e2d\u0e01\ud83d\ude00","x":"\"}"}')",
                           "<h3>Gamma</h3>"),
                 results::RULE_TODAYS_LAYOUT,
                 {{"http://c.com/", "Gamma", "http://c.com/a?q=" + gbk(u8"中") + "%E0%B8%81%F0%9F%98%80"}}},
        // An ad without "mu" and one with an address of another scheme give nothing, and
        // the first container's title is not taken from after the ad's start tag.
        PageCase{"ContainersWithoutMu",
                 container("data-log=\"{&quot;mu&quot;:&quot;http://first.com/&quot;}\"", "<p>no title here</p>") +
                     container("data-log=\"{&quot;ad&quot;:1,&quot;n&quot;:{&quot;mu&quot;:&quot;http://nested.com/"
                               "&quot;}}\"",
                               "<h3>Advert</h3>") +
                     container("data-log=\"{&quot;mu&quot;:&quot;javascript:void(0)&quot;}\"", "<h3>Script</h3>") +
                     container("data-log=\"{&quot;mu&quot;:1}\"", "<h3>Number</h3>") +
                     container("data-log=\"not json\"", "<h3>Broken</h3>") +
                     container("data-log=\"{&quot;mu&quot;:&quot;http://last.com/&quot;}\"", "<h3>Last</h3>"),
                 results::RULE_TODAYS_LAYOUT,
                 {{"http://first.com/", "", "http://first.com/"}, {"http://last.com/", "Last", "http://last.com/"}}},
        PageCase{"TitleWithEntitiesAndNestedTags",
                 container("data-log=\"{&quot;mu&quot;:&quot;http://t.com/&quot;}\"",
                           "<H3 class=\"t\"><a href=\"/x\"><span>Foo &amp;amp;\n   <em>Bar</em></span> "
                           "&lt;b&gt;x&lt;/b&gt;&nbsp;&#20013;&#x6587;</a></H3><h3>Second</h3>"),
                 results::RULE_TODAYS_LAYOUT,
                 {{"http://t.com/", "Foo &amp; Bar <b>x</b> " + gbk(u8"中文"), "http://t.com/"}}},
        PageCase{"BothLayoutsEntryPatternWins",
                 quot_container + old_entry("old", "old.example.com"),
                 results::RULE_ENTRY_PATTERN,
                 {{"http://old.example.com/", "old", ""}}},
        // The host is lower-cased, the port kept, the user name dropped; a quoted ">" in
        // an earlier attribute does not end the start tag.
        PageCase{"HttpsAddressWithPort",
                 "<section title=\"a > b\" data-log=\"{&quot;mu&quot;:&quot;https:\\/\\/me@Shop.Example.COM:8443/"
                 "p?x#y&quot;}\"><h3>Shop</h3></section>",
                 results::RULE_TODAYS_LAYOUT,
                 {{"http://shop.example.com:8443/", "Shop", "https://me@Shop.Example.COM:8443/p?x#y"}}},
        PageCase{"NeitherLayout",
                 "<html><h3>Nothing</h3><div data-log=\"\"></div></html>",
                 results::RULE_ENTRY_PATTERN,
                 {}}),
    [](const testing::TestParamInfo<PageCase>& case_info) { return case_info.param.name; });

TEST(SiteFromAddress, HostLowerCasedWithThePortItNames) {
    EXPECT_EQ(harvest::site_from_address("HTTP://WWW.A.COM"), "www.a.com");
    EXPECT_EQ(harvest::site_from_address("https://a.com:80/x"), "a.com:80");
    EXPECT_EQ(harvest::site_from_address("http://a.com:/x"), "a.com");
    EXPECT_EQ(harvest::site_from_address("http://[::1]:8080/"), "[::1]:8080");
    EXPECT_EQ(harvest::site_from_address("http://a.com?q=http://b.com/"), "a.com");
    EXPECT_EQ(harvest::site_from_address("ftp://a.com/"), std::nullopt);
    EXPECT_EQ(harvest::site_from_address("//a.com/"), std::nullopt);
    EXPECT_EQ(harvest::site_from_address("http:///x"), std::nullopt);
    EXPECT_EQ(harvest::site_from_address("http://a.com:8o/"), std::nullopt);
    EXPECT_EQ(harvest::site_from_address("http://a b.com/"), std::nullopt);
}

} // namespace
