// Each engine's result pages as its layouts write them: entries with their site, title
// and address; redirect links resolved or left out and counted; ads and the engine's own
// blocks skipped; and the page's class.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engines/engine_list.h"
#include "harvest/entry_rules.h"
#include "harvest/page_class.h"
#include "support/gbk_literal.h"

namespace {

using test_support::gbk;
using test_support::utf8;

// One entry a page must yield: its site as scheme, host and "/", its title with markup removed and
// entities decoded, and the full address it points to.
struct Expected {
    std::string site;
    std::u8string title;
    std::string address;
};

// The engine is a pointer to its profile getter. Cases that list no redirect count and no class
// expect 0 skipped redirects and an entries page.
struct PageCase {
    const char* name;
    const engines::EngineProfile& (*engine)();
    std::u8string page;
    std::vector<Expected> entries;
    int redirects_skipped = 0;
    harvest::PageClass page_class = harvest::PageClass::entries;
};

// Lets gtest print a case by its name instead of its bytes.
std::ostream& operator<<(std::ostream& out, const PageCase& page_case) {
    return out << page_case.name;
}

class EnginePages : public testing::TestWithParam<PageCase> {};

// The page is turned into GBK before it is read, and titles are compared after turning both sides
// back into UTF-8, so text survives the engines' encoding.
TEST_P(EnginePages, EntriesAndClass) {
    const PageCase& page_case = GetParam();
    const engines::EngineProfile& engine = page_case.engine();
    web::PageFetch page;
    page.status = 200;
    page.text = gbk(page_case.page);
    harvest::EntryRules rules(nullptr, engine.read_entries);
    const harvest::FoundEntries found = rules.find(page.text);
    ASSERT_EQ(found.entries.size(), page_case.entries.size());
    for (std::size_t i = 0; i < found.entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(found.entries[i].site_url, page_case.entries[i].site);
        EXPECT_EQ(utf8(found.entries[i].title), utf8(gbk(page_case.entries[i].title)));
        EXPECT_EQ(found.entries[i].full_url, page_case.entries[i].address);
    }
    EXPECT_EQ(found.redirects_skipped, page_case.redirects_skipped);
    // The class depends on the number of entries found and the engine's marks. A page with no
    // entries and no mark is unrecognised, not empty.
    EXPECT_EQ(harvest::classify_page(page, found.entries.size(), engine.marks), page_case.page_class);
}

// Five blocks give three entries. The data-url wins over the redirect, and &amp; is decoded. The
// special-wrap block is skipped without being counted. The cite's path is kept and its date
// dropped. The redirect with no address anywhere is the single one counted as skipped.
const std::u8string SOGOU_PAGE =
    u8"<div class=\"results\">"
    // Today's layout: the redirect resolved from the entry's data-url.
    u8"<div class=\"vrwrap\" id=\"sogou_vr_30000000_0\"><h3 class=\"vr-title\">"
    u8"<a href=\"/link?url=hedJjaC291Ob\">例子<em>网站</em></a></h3>"
    u8"<div class=\"r-sech click-better-sugg\" data-url=\"https://www.example.com/a?b=1&amp;c=2\"></div>"
    u8"<cite>www.example.com</cite></div>"
    // The engine's own block.
    u8"<div class=\"vrwrap\"><div class=\"special-wrap\"><h3 class=\"vr-title\">"
    u8"<a href=\"http://baike.example.org/\">百科</a></h3></div></div>"
    // The older layout with a direct link.
    u8"<div class=\"rb\"><h3 class=\"pt\"><a href=\"http://old.example.cn/\">旧版 &lt;b&gt;x&lt;/b&gt;</a></h3></div>"
    // A redirect with only the address shown under the title.
    u8"<div class=\"vrwrap\"><h3 class=\"vr-title\"><a href=\"/link?url=abc\">显示地址</a></h3>"
    u8"<cite>shown.example.org/path - 2024-5-1</cite></div>"
    // A redirect without any real address.
    u8"<div class=\"vrwrap\"><h3 class=\"vr-title\"><a href=\"/link?url=def\">无地址</a></h3></div>"
    u8"</div>";

// The first link's data-mdurl gives its address. The direct link is taken as it stands. The third
// item is a redirect with nothing else, so it counts as the one skipped redirect.
const std::u8string SO360_PAGE =
    u8"<ul class=\"result\">"
    u8"<li class=\"res-list\" data-lazyload=\"1\"><h3 class=\"res-title \">"
    u8"<a href=\"https://www.so.com/link?m=ewu\" data-mdurl=\"https://site360.example.com/p\">三六零<em>站</em></a>"
    u8"</h3><p class=\"res-desc\">...</p></li>"
    u8"<li class=\"res-list\"><h3 class=\"res-title\"><a href=\"http://direct.example.net/\">直接</a></h3></li>"
    u8"<li class=\"res-list\"><h3 class=\"res-title\"><a href=\"https://www.so.com/link?m=xyz\">跳转</a></h3></li>"
    u8"</ul>";

// Sogou's other layouts of the last years, and a title with a comment and nested markup.
const std::u8string SOGOU_OTHER_LAYOUTS =
    u8"<div class=\"vrwrap\"><h3 class=\"vrTitle\"><a href=\"/link?url=a1\">标题<!-- a > b --><span><em>一</em></span></a>"
    u8"</h3><div class=\"fb\"><div class=\"citeurl\">www.vrtitle.example.com/x 2019-3-1</div></div></div>"
    u8"<div class=\"vrResult\"><h3 class=\"vrt\"><a href=\"http://vrt.example.cn/p\">较早</a></h3></div>";

// 360's address in data-url, and a redirect that hides it listed by what the entry shows.
const std::u8string SO360_OTHER_LINKS =
    u8"<ul class=\"result\"><li class=\"res-list\"><h3 class=\"res-title\"><a href=\"https://www.so.com/link?m=b1\" "
    u8"data-url=\"https://dataurl.example.com/a\">数据地址</a></h3></li>"
    u8"<li class=\"res-list\"><h3 class=\"res-title\"><a href=\"/link?m=c2\">显示的地址</a></h3>"
    u8"<p class=\"g-linkinfo\"><cite>www.shown360.example.org/path</cite></p></li></ul>";

// The second card's adclick link and the third card's 广告 label mark ads, which are left out and
// not counted as redirects. The old ali_row layout still yields an entry.
const std::u8string SHENMA_PAGE =
    u8"<div class=\"qk-card\" data-tpl=\"structure_template_normal\" data-sc='{\"pos\":1}'>"
    u8"<a class=\"qk-link-wrapper\" href=\"https://news.example.cn/2024/a.html\">"
    u8"<div class=\"qk-title\"><span class=\"qk-title-content\">神马<em>新闻</em></span></div></a></div>"
    u8"<div class=\"qk-card\"><a class=\"qk-link-wrapper\" href=\"https://so.m.sm.cn/adclick?x=1\">"
    u8"<div class=\"qk-title\">广告卡片</div></a></div>"
    u8"<div class=\"qk-card\"><a class=\"qk-link-wrapper\" href=\"https://shop.example.com/\">"
    u8"<div class=\"qk-title\">推广</div></a><span class=\"label\">广告</span></div>"
    // The older layout.
    u8"<div class=\"ali_row\"><a href=\"http://old.sm-example.com/\"><h3>旧卡片</h3></a></div>";

// The first link's u parameter carries its target, which is expected decoded as
// bing-site.example.org/x?a=1. The ck link with no u is counted as skipped, and the b_ad item is
// passed over.
const std::u8string BING_PAGE =
    u8"<ol id=\"b_results\">"
    u8"<li class=\"b_algo\" data-id><h2><a href=\"https://www.bing.com/ck/a?!&amp;&amp;p=12ab&amp;"
    u8"u=a1aHR0cHM6Ly9iaW5nLXNpdGUuZXhhbXBsZS5vcmcveD9hPTE&amp;ntb=1\">必应<strong>站点</strong></a></h2></li>"
    u8"<li class=\"b_algo\"><h2><a href=\"http://plain.example.com/\">直接链接</a></h2></li>"
    u8"<li class=\"b_algo\"><h2><a href=\"https://cn.bing.com/ck/a?!&amp;&amp;p=99\">无目标</a></h2></li>"
    u8"<li class=\"b_ad\"><h2><a href=\"http://ad.example.com/\">广告</a></h2></li>"
    u8"</ol>";

// Each case is named after its name field. The cases that feed one engine another engine's page
// expect no entries and the unrecognised class.
INSTANTIATE_TEST_SUITE_P(
    Layouts, EnginePages,
    testing::Values(
        PageCase{"SogouLayouts",
                 engines::sogou_engine,
                 SOGOU_PAGE,
                 {{"http://www.example.com/", u8"例子网站", "https://www.example.com/a?b=1&c=2"},
                  {"http://old.example.cn/", u8"旧版 <b>x</b>", "http://old.example.cn/"},
                  {"http://shown.example.org/", u8"显示地址", "http://shown.example.org/path"}},
                 1},
        PageCase{"SogouOtherLayouts",
                 engines::sogou_engine,
                 SOGOU_OTHER_LAYOUTS,
                 {{"http://www.vrtitle.example.com/", u8"标题一", "http://www.vrtitle.example.com/x"},
                  {"http://vrt.example.cn/", u8"较早", "http://vrt.example.cn/p"}}},
        PageCase{"SogouVerification",
                 engines::sogou_engine,
                 u8"<html><script>location='http://www.sogou.com/antispider/?from=%2Fweb'</script></html>",
                 {},
                 0,
                 harvest::PageClass::blocked},
        PageCase{"SogouNoResults",
                 engines::sogou_engine,
                 u8"<div id=\"noresult_part1_container\">没有</div>",
                 {},
                 0,
                 harvest::PageClass::no_results},
        PageCase{"SogouReadingAnotherEnginesPage",
                 engines::sogou_engine,
                 SO360_PAGE,
                 {},
                 0,
                 harvest::PageClass::unrecognised},
        PageCase{"So360Layout",
                 engines::so360_engine,
                 SO360_PAGE,
                 {{"http://site360.example.com/", u8"三六零站", "https://site360.example.com/p"},
                  {"http://direct.example.net/", u8"直接", "http://direct.example.net/"}},
                 1},
        PageCase{"So360OtherLinks",
                 engines::so360_engine,
                 SO360_OTHER_LINKS,
                 {{"http://dataurl.example.com/", u8"数据地址", "https://dataurl.example.com/a"},
                  {"http://www.shown360.example.org/", u8"显示的地址", "http://www.shown360.example.org/path"}}},
        PageCase{"So360Verification",
                 engines::so360_engine,
                 u8"<html><head><title>访问异常页面</title></head></html>",
                 {},
                 0,
                 harvest::PageClass::blocked},
        PageCase{"So360NoResults",
                 engines::so360_engine,
                 u8"<div class=\"no-result\">抱歉</div>",
                 {},
                 0,
                 harvest::PageClass::no_results},
        PageCase{"ShenmaCardsWithoutAds",
                 engines::shenma_engine,
                 SHENMA_PAGE,
                 {{"http://news.example.cn/", u8"神马新闻", "https://news.example.cn/2024/a.html"},
                  {"http://old.sm-example.com/", u8"旧卡片", "http://old.sm-example.com/"}}},
        PageCase{"ShenmaCaptcha",
                 engines::shenma_engine,
                 u8"<script>window.location.replace(\"https://m.sm.cn//s/_____tmd_____/punish?x5secdata=a\")</script>",
                 {},
                 0,
                 harvest::PageClass::blocked},
        PageCase{"ShenmaReadingBingsPage", engines::shenma_engine, BING_PAGE, {}, 0, harvest::PageClass::unrecognised},
        PageCase{"BingLinksDecoded",
                 engines::bing_engine,
                 BING_PAGE,
                 {{"http://bing-site.example.org/", u8"必应站点", "https://bing-site.example.org/x?a=1"},
                  {"http://plain.example.com/", u8"直接链接", "http://plain.example.com/"}},
                 1},
        PageCase{"BingNoResults",
                 engines::bing_engine,
                 u8"<ol id=\"b_results\"><li class=\"b_no\">无</li></ol>",
                 {},
                 0,
                 harvest::PageClass::no_results}),
    [](const testing::TestParamInfo<PageCase>& param) { return std::string(param.param.name); });

TEST(EnginePages, AQuotedTagInsideAnAttributeIsNoElement) {
    // A ">" and a fake container inside an attribute value end nothing and start nothing.
    const std::string page =
        gbk(u8"<div data-x='<li class=\"res-list\">' title=\"a>b\"></div>"
            u8"<li class=\"res-list\"><h3 class=\"res-title\"><a href=\"http://real.example/\">真</a>"
            u8"</h3></li>");
    // The 360 profile is used because the only real container on this page is its res-list item.
    harvest::EntryRules rules(nullptr, engines::so360_engine().read_entries);
    const harvest::FoundEntries found = rules.find(page);
    ASSERT_EQ(found.entries.size(), 1u);
    EXPECT_EQ(found.entries[0].site_url, "http://real.example/");
}

} // namespace
