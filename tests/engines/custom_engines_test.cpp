// The engines the user adds: the lines of 自定义引擎.txt and the requests of their pages.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engines/custom_engines.h"

namespace {

TEST(CustomEngines, GoodLinesBecomeEnginesAndBadOnesAreToldByNumber) {
    const std::string file = "\xEF\xBB\xBF# 我的引擎\r\n"
                             "好搜 https://s.example/search?q={keyword}&p={page}\r\n"
                             "\r\n"
                             "手机搜 http://m.example/s?w={keyword_gbk}&o={offset} mobile\r\n"
                             "无词 https://s.example/search?p={page}\r\n"
                             "旧址 ftp://s.example/{keyword}\r\n"
                             "百度 https://s.example/{keyword}\r\n"
                             "好搜 https://other.example/{keyword}\r\n"
                             "多余 https://s.example/{keyword} mobile extra\r\n"
                             "sogou https://s.example/{keyword}\r\n";
    const engines::CustomEngineFile parsed = engines::parse_custom_engines(file);
    ASSERT_EQ(parsed.engines.size(), 2u);
    EXPECT_EQ(parsed.engines[0].name_utf8, "好搜");
    EXPECT_EQ(parsed.engines[0].search_service, "https://s.example/search?q={keyword}&p={page}");
    // A user-added engine has no layout profile and no suggestion service, so its pages are read
    // only by the layout-free reader.
    EXPECT_TRUE(parsed.engines[0].any_layout_only);
    EXPECT_EQ(parsed.engines[0].suggestion_url, nullptr);
    // The trailing mobile field gives the second engine page headers that include an iPhone user
    // agent.
    EXPECT_THAT(web::header_lines(parsed.engines[1].page_headers), testing::Contains(testing::HasSubstr("iPhone")));
    std::vector<int> lines;
    for (const engines::CustomEngineProblem& problem : parsed.problems)
        lines.push_back(problem.line);
    EXPECT_EQ(lines, (std::vector<int>{5, 6, 7, 8, 9, 10}));
}

// The page index starts at 0: {page} is page + 1, {offset} is page × 10 (page 2 gives first=20),
// and {keyword_gbk} turns the UTF-8 percent-encoding into the GBK one.
TEST(CustomEngines, PageAddressesFillTheTemplate) {
    struct Case {
        const char* address;
        int page;
        const char* url;
    };
    // "中文" percent-encoded as UTF-8, and as GBK.
    const std::string keyword = "%E4%B8%AD%E6%96%87";
    const std::vector<Case> cases = {
        {"https://s.example/?q={keyword}&page={page}", 0, "https://s.example/?q=%E4%B8%AD%E6%96%87&page=1"},
        {"https://s.example/?q={keyword}&first={offset}", 2, "https://s.example/?q=%E4%B8%AD%E6%96%87&first=20"},
        {"http://s.example/s?w={keyword_gbk}&pn={page}", 1, "http://s.example/s?w=%D6%D0%CE%C4&pn=2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engines::custom_page_url(c.address, keyword, c.page), c.url);
}

} // namespace
