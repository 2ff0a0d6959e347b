// The reader that knows no engine, on small pages in the shapes result pages take.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "page_reader/page_text.h"
#include "page_reader/read_results.h"

namespace {

// One result block: a heading link to the site and a snippet under it.
std::string block(const std::string& host, const std::string& title, const std::string& extra = {}) {
    // The extra markup goes inside the result's div, after the snippet, so nested links such as
    // sitelinks belong to one result.
    return "<div class=\"result\"><h3><a href=\"https://" + host + "/page\">" + title +
           "</a></h3><p class=\"snippet\">A few words from the page that say what it holds, long enough to read as a "
           "snippet.</p>" +
           extra + "</div>";
}

// Nine short in-site links. page() puts a set of them on every page as links that are not results.
std::string navigation() {
    std::string nav = "<ul class=\"nav\">";
    for (const char* item : {"Web", "Images", "Videos", "News", "Maps", "Shopping", "Books", "Flights", "More"})
        nav += std::string("<li><a href=\"/search?tab=") + item + "\">" + item + "</a></li>";
    return nav + "</ul>";
}

// Nine numbered page links, also added to every page.
std::string pagination() {
    std::string pages = "<div class=\"pages\">";
    for (int i = 2; i <= 10; ++i)
        pages += "<a href=\"/search?q=x&page=" + std::to_string(i) + "\">" + std::to_string(i) + "</a> ";
    return pages + "</div>";
}

// Wraps every shape with a search form, navigation and pagination, so results always have to be
// found among other links.
std::string page(const std::string& body) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>x - Search</title></head><body>"
           "<form action=\"https://search.example/search\"><input name=q></form>" +
           navigation() + body + pagination() + "</body></html>";
}

// Reduces a reading to its result hosts in order, which is all the shape tests compare.
std::vector<std::string> hosts(const page_reader::PageReading& reading) {
    std::vector<std::string> out;
    for (const auto& result : reading.results)
        out.push_back(result.host);
    return out;
}

struct Shape {
    const char* name;
    std::string page;
    std::vector<std::string> hosts;
};

class ResultShapes : public testing::TestWithParam<Shape> {};

TEST_P(ResultShapes, FindTheOrganicResultsInPageOrder) {
    const page_reader::PageReading reading = page_reader::read_results(GetParam().page);
    EXPECT_EQ(hosts(reading), GetParam().hosts);
}

// Three links to one.example inside a result. The expected hosts list one.example only once, so
// these links must not count as results of their own.
std::string sitelinks() {
    return "<table class=\"sitelinks\"><tr><td><a href=\"https://one.example/a\">Downloads</a></td>"
           "<td><a href=\"https://one.example/b\">Support</a></td><td><a href=\"https://one.example/c\">About "
           "us</a></td></tr></table>";
}

// An older layout: each result is a table cell of class r, with the title in b and the snippet in
// font, and no heading element.
std::string table_rows() {
    std::string rows = "<table>";
    for (const char* host : {"alpha.example", "beta.example", "gamma.example"})
        rows += std::string("<tr><td class=\"r\"><a href=\"http://") + host + "/\"><b>The site " + host +
                "</b></a><br><font size=-1>What the page is about, in the engine's own words here.</font></td></tr>";
    return rows + "</table>";
}

// Two blocks shaped like ordinary results, placed inside a div with id tads. The expected hosts
// leave both out.
std::string ads_on_top() {
    return "<div id=\"tads\">" + block("shop.example", "Buy it now cheap") + block("deal.example", "Best deals") +
           "</div>";
}

// A block shaped like a result but with a label span before its heading. paid.example is not among
// the expected hosts.
std::string labelled_ad() {
    return "<div class=\"result\"><span>广告</span><h3><a href=\"https://paid.example/\">A paid place in the "
           "list</a></h3><p class=\"snippet\">Words of the one who paid for this place, as long as a "
           "snippet.</p></div>";
}

// The last lambda names each instance after its shape. navigation_outnumbers_results puts three
// more navigation lists before two results, and empty input must give no results rather than fail.
INSTANTIATE_TEST_SUITE_P(
    Pages, ResultShapes,
    testing::Values(
        Shape{"blocks_with_headings",
              page(block("one.example", "The first result") + block("two.example", "The second result") +
                   block("three.example", "The third result")),
              {"one.example", "two.example", "three.example"}},
        Shape{"results_in_a_table", page(table_rows()), {"alpha.example", "beta.example", "gamma.example"}},
        Shape{"two_sections",
              page("<div id=\"top\">" + block("one.example", "First of the top") +
                   block("two.example", "Second of the top") + "</div><div class=\"news\">In the news</div>" +
                   "<div id=\"rest\">" + block("three.example", "First of the rest") +
                   block("four.example", "Second of the rest") + "</div>"),
              {"one.example", "two.example", "three.example", "four.example"}},
        Shape{"ads_on_top_and_sitelinks_inside",
              page(ads_on_top() + labelled_ad() + block("one.example", "Home of one", sitelinks()) +
                   block("two.example", "Home of two") + block("three.example", "Home of three")),
              {"one.example", "two.example", "three.example"}},
        Shape{"navigation_outnumbers_results",
              page("<div class=\"links\">" + navigation() + navigation() + navigation() + "</div>" +
                   block("one.example", "The only result") + block("two.example", "And another one")),
              {"one.example", "two.example"}},
        Shape{"no_results", page("<p>Your search did not match any documents.</p>"), {}},
        Shape{"no_markup_at_all", "", {}}),
    [](const testing::TestParamInfo<Shape>& shape) { return std::string(shape.param.name); });

TEST(RedirectLinks, ParametersBase64AndPathsAreUnwrapped) {
    // Four links hide their targets: a q parameter on a relative path, a base64 u parameter
    // (twice), and an address written into the path after **. The host list keeps page order.
    const std::string body =
        "<div class=r><h3><a href=\"/url?q=https://one.example/x&amp;sa=U\">Wrapped in a parameter</a></h3>"
        "<p>Some words of the page, as a snippet of the first result is written.</p></div>"
        "<div class=r><h3><a href=\"https://www.bing.example/ck/a?p=1&amp;u=a1aHR0cHM6Ly90d28uZXhhbXBsZS95\">"
        "Wrapped in base64</a></h3><p>Some words of the page, as a snippet of the second result is written.</p></div>"
        "<div class=r><h3><a href=\"https://www.bing.example/ck/a?p=2&amp;u=a1aHR0cHM6Ly9mb3VyLmV4YW1wbGUveg\">"
        "Also in base64</a></h3><p>Some words of the page, as a snippet of the third result is written.</p></div>"
        "<div class=r><h3><a href=\"http://rd.engine.example/click/1/**http%3A//three.example/\">Written into the "
        "path</a></h3><p>Some words of the page, as a snippet of the fourth result is written.</p></div>";
    const page_reader::PageReading reading = page_reader::read_results(page(body), "https://www.engine.example/s");
    EXPECT_EQ(hosts(reading), (std::vector<std::string>{"one.example", "two.example", "four.example", "three.example"}));
    ASSERT_FALSE(reading.results.empty());
    EXPECT_EQ(reading.results[0].address, "https://one.example/x");
}

TEST(RedirectLinks, AnOpaqueRedirectIsListedByTheAddressTheEntryShows) {
    std::string body;
    const char* shown[] = {"www.one.example/about › team", "https://two.example/ - 2024-5-1", "three.example"};
    for (int i = 0; i < 3; ++i)
        body += "<div class=res><h3><a href=\"https://www.engine.example/link?url=Zk3Qm9pT2rXw8vLs" +
                std::to_string(i) + "Yb\">Hidden target number " + std::to_string(i) +
                "</a></h3><p>The words of this result's page, long enough to be its snippet.</p><cite>" + shown[i] +
                "</cite></div>";
    // This entry has no cite, so the result is not listed and is counted in hidden_targets
    // instead.
    body += "<div class=res><h3><a href=\"https://www.engine.example/link?url=Qq9Qm9pT2rXw8vLsAbCd\">Shows "
            "nothing</a></h3><p>The words of this result's page, long enough to be its snippet.</p></div>";
    const page_reader::PageReading reading = page_reader::read_results(page(body));
    EXPECT_EQ(hosts(reading), (std::vector<std::string>{"www.one.example", "two.example", "three.example"}));
    EXPECT_EQ(reading.hidden_targets, 1);
}

// Both headings sit inside their links. Entities decode to plain characters, so the escaped tags
// survive as text, while real tags and the comment are removed.
TEST(Titles, StayPlainTextWithTheHeadingOfTheLink) {
    const std::string body =
        "<div class=g><a href=\"https://one.example/\"><h3>&lt;b&gt;x&lt;/b&gt; is a <em>title</em></h3>"
        "<cite>one.example</cite></a><p>The snippet under the first result, long enough to count.</p></div>"
        "<div class=g><a href=\"https://two.example/\"><h3>Second <!-- a comment --><b>bold</b> title</h3></a>"
        "<p>The snippet under the second result, long enough to count.</p></div>";
    const page_reader::PageReading reading = page_reader::read_results(page(body));
    ASSERT_EQ(reading.results.size(), 2u);
    EXPECT_EQ(reading.results[0].title, "<b>x</b> is a title");
    EXPECT_EQ(reading.results[1].title, "Second bold title");
}

TEST(PageText, DecodesByMarkDeclarationThenContent) {
    struct Case {
        std::string bytes;
        std::string utf8;
    };
    // The cases follow the order in which a decoding is chosen. A byte order mark comes first and
    // is dropped from the text. Next comes a declared charset, by meta charset or by http-equiv
    // content, which stays in the output. Then bytes that are already valid UTF-8, and only after
    // that GB18030.
    const std::vector<Case> cases = {
        {"\xEF\xBB\xBF<p>\xE4\xB8\xAD</p>", "<p>\xE4\xB8\xAD</p>"},                      // BOM
        {"<meta charset=gbk><p>\xD6\xD0</p>", "<meta charset=gbk><p>\xE4\xB8\xAD</p>"}, // declared GBK
        {"<p>\xE4\xB8\xAD\xE6\x96\x87</p>", "<p>\xE4\xB8\xAD\xE6\x96\x87</p>"},          // valid UTF-8
        {"<p>\xD6\xD0\xCE\xC4</p>", "<p>\xE4\xB8\xAD\xE6\x96\x87</p>"},                    // else GB18030
        {"<meta http-equiv=Content-Type content=\"text/html; charset=windows-1252\"><p>Not\xED" "cias</p>",
         "<meta http-equiv=Content-Type content=\"text/html; charset=windows-1252\"><p>Not\xC3\xAD"
         "cias</p>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(page_reader::page_text_utf8(c.bytes), c.utf8) << c.bytes;
}

TEST(HostileInput, DeepNestingManyLinksAndBrokenBytesEndWell) {
    std::string deep;
    // A hundred thousand nested divs around one bare link, with no heading or snippet, must give
    // no results.
    for (int i = 0; i < 100000; ++i)
        deep += "<div>";
    deep += "<a href=\"http://deep.example/\">deep</a>";
    EXPECT_TRUE(page_reader::read_results(deep).results.empty());

    std::string many = "<html><body>";
    // Two hundred thousand links over 997 hosts repeat each host about two hundred times. With no
    // result blocks, none of them is listed.
    for (int i = 0; i < 200000; ++i)
        many += "<a href=\"http://h" + std::to_string(i % 997) + ".example/\">link</a>";
    EXPECT_TRUE(page_reader::read_results(many).results.empty());

    // Invalid bytes in a host and in a link text, plus tags closed out of order, sit between two
    // good blocks. The test only asks that reading does not throw.
    std::string broken = page(block("one.example", "Fine") + "<div><a href=\"http://x\xFF\xFE.example/\">\x80\x81"
                                                             "</a><table><td><p></div></span>" +
                              block("two.example", "Still fine"));
    // The length argument keeps the two NUL bytes; built from the literal alone, the string would
    // end at the first of them.
    broken += std::string("\0\0<a", 4);
    EXPECT_NO_THROW(page_reader::read_results(broken));
}

} // namespace
