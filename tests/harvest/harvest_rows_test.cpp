// What each row remembers of where it was found: keyword, page, rank, rule, address.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "harvest/entry_rules.h"
#include "harvest/harvest_keyword.h"
#include "baidu_source.h"
#include "recording_results.h"
#include "results/result_row.h"
#include "support/fake_http_server.h"
#include "support/result_pages.h"

using test_support::FakeHttpServer;
using test_support::RecordedRequest;
using test_support::Reply;

namespace {

// Page 1 in the older layout: the only address is the site shown in the span, so these rows expect
// an empty full_url and the entry-pattern rule.
const std::string old_page = "<html>\n"
                             "<a href=\"#\">1.&#160;One</a><div class=\"abs\">x<br /><span "
                             "class=\"site\">one.example.com</span>\n"
                             "<a href=\"#\">2.&#160;Two</a><div class=\"abs\">x<br /><span "
                             "class=\"site\">two.example.com</span>\n";

// Today's layout carries the full address in the mu member of an HTML-escaped data-log attribute.
// The test expects the site to be the http form of the host, lower-cased and with its port.
// full_url keeps the letter case as written, with only the escaped slashes undone.
const std::string todays_page =
    "<div data-log=\"{&quot;mu&quot;:&quot;http://one.example.com/again&quot;}\"><h3>Seen</h3></div>\n"
    "<div data-log=\"{&quot;mu&quot;:&quot;https:\\/\\/Three.Example.com:8443\\/p&quot;}\"><h3>Three</h3></div>\n";

// Each page is served by its result offset: 0 for page 1 and 10 for page 2. An offset that is not
// in the map gets an empty body.
std::vector<results::ResultRow> harvest_pages(const std::map<int, std::string>& pages,
                                              std::shared_ptr<const harvest::UserRules> rules) {
    FakeHttpServer server([&pages](const RecordedRequest& request) {
        const auto it = pages.find(test_support::offset_of(request.target));
        return Reply::text(it == pages.end() ? std::string() : it->second, "text/html; charset=gbk");
    });
    harvest::SharedRunState run_state;
    std::mutex lock;
    harvest_test::RecordingResults results;
    harvest::HarvestRun run{
        .run_state = run_state,
        .result_lock = lock,
        .results = results,
        .context = {"/nonexistent-dir", {harvest::Millis(0), harvest::Millis(0)}},
        .user_rules = std::move(rules),
        .source = harvest_test::baidu_source(),
        .service = harvest_test::service_at(server.host_port())};
    // The page count is the map's size, so {0, 10} fetches two pages.
    harvest::harvest_keyword("kw", static_cast<int>(pages.size()), run);
    return results.full_rows();
}

TEST(HarvestRows, KeepKeywordPageRankRuleAndAddress) {
    // With no user rules, only the built-in layouts find entries.
    const auto rows = harvest_pages({{0, old_page}, {10, todays_page}}, nullptr);
    // Only three rows from four entries: one.example.com on page 2 repeats a site already found
    // and gives no row.
    ASSERT_EQ(rows.size(), 3u);
    const auto expect_row = [](const results::ResultRow& row, std::string site, int page, int rank, int rule,
                               std::string full_url) {
        EXPECT_EQ(row.site_url, site);
        EXPECT_EQ(row.keyword, "kw");
        EXPECT_EQ(row.page, page) << site;
        EXPECT_EQ(row.rank, rank) << site;
        EXPECT_EQ(row.rule, rule) << site;
        EXPECT_EQ(row.full_url, full_url);
        EXPECT_EQ(row.index_text, "");
    };
    expect_row(rows[0], "http://one.example.com/", 1, 1, results::RULE_ENTRY_PATTERN, "");
    expect_row(rows[1], "http://two.example.com/", 1, 2, results::RULE_ENTRY_PATTERN, "");
    // The first entry of page 2 repeats a site of page 1: its rank still counts.
    expect_row(rows[2], "http://three.example.com:8443/", 2, 2, results::RULE_TODAYS_LAYOUT,
               "https://Three.Example.com:8443/p");
    EXPECT_EQ(rows[2].title, "Three");
}

TEST(HarvestRows, UserRuleRowsCarryTheirLineNumber) {
    harvest::RulesFile file = harvest::parse_rules("# sites\n\n<span class=\"site\">(?<site>t[^<]*)</span>");
    ASSERT_FALSE(file.problem);
    const auto rows = harvest_pages({{0, old_page}}, std::make_shared<const harvest::UserRules>(std::move(file.rules)));
    // With a user rule given, only that rule's match makes a row. The entry pattern's two sites do
    // not appear.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].site_url, "http://two.example.com/");
    // The rule number is the rule's line in the file.
    EXPECT_EQ(rows[0].rule, 3);
    // Rank 1 even though the site is the page's second entry.
    EXPECT_EQ(rows[0].rank, 1);
}

} // namespace
