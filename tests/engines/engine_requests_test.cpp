// What each engine is asked on the wire, and how its suggestion answers are read.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engines/engine_list.h"
#include "keywords/expand_keywords.h"
#include "support/gbk_literal.h"
#include "text/code_page.h"

namespace {

using test_support::gbk;
using test_support::utf8_bytes;

// One engine's expected requests: the page URL for page index 0, the one for index 2, and the
// suggestion URL; engine is the accessor the loop calls to get the profile.
struct RequestCase {
    const engines::EngineProfile& (*engine)();
    std::string first_page;
    std::string third_page;
    std::string suggestion;
};

TEST(EngineRequests, PagesAndSuggestionsOfEachEngine) {
    // Every expected URL below embeds this escape literally, so the ASSERT ends the test at once
    // if the encoding differs, rather than failing each URL.
    const std::string encoded = text::url_encode(gbk(u8"长尾"));
    ASSERT_EQ(encoded, "%E9%95%BF%E5%B0%BE");
    const std::vector<RequestCase> cases = {
        {engines::sogou_engine, "http://s:1/web?query=%E9%95%BF%E5%B0%BE&page=1",
         "http://s:1/web?query=%E9%95%BF%E5%B0%BE&page=3",
         "http://s:1/suggnew/ajajjson?type=web&key=%E9%95%BF%E5%B0%BE"},
        {engines::so360_engine, "http://s:1/s?q=%E9%95%BF%E5%B0%BE&pn=1", "http://s:1/s?q=%E9%95%BF%E5%B0%BE&pn=3",
         "http://s:1/suggest?format=json&word=%E9%95%BF%E5%B0%BE"},
        {engines::shenma_engine, "http://s:1/s?q=%E9%95%BF%E5%B0%BE&page=1", "http://s:1/s?q=%E9%95%BF%E5%B0%BE&page=3",
         "http://s:1/web?q=%E9%95%BF%E5%B0%BE"},
        {engines::bing_engine, "http://s:1/search?q=%E9%95%BF%E5%B0%BE",
         "http://s:1/search?q=%E9%95%BF%E5%B0%BE&first=21&FORM=PERE1",
         "http://s:1/osjson.aspx?query=%E9%95%BF%E5%B0%BE"},
    };
    for (const RequestCase& request : cases) {
        const engines::EngineProfile& engine = request.engine();
        SCOPED_TRACE(std::string(engine.short_name));
        // Page indexes start at zero: Sogou, 360 and Shenma send the index plus one (0 gives 1, 2
        // gives 3), while Bing's first page carries no offset and index 2 gives first=21 with
        // FORM=PERE1.
        EXPECT_EQ(engine.page_url("http://s:1", encoded, 0), request.first_page);
        EXPECT_EQ(engine.page_url("http://s:1", encoded, 2), request.third_page);
        // The suggestion URL takes the keyword's raw bytes rather than the escaped form, so each
        // profile escapes it itself, with the same result as the page URLs.
        EXPECT_EQ(engine.suggestion_url("http://s:1", gbk(u8"长尾")), request.suggestion);
        // Each engine in this table sends a header line starting with Accept-Language: zh-CN,
        // unlike the default engine below, which adds no page headers.
        EXPECT_THAT(web::header_lines(engine.page_headers), testing::Contains(testing::StartsWith("Accept-Language: zh-CN")));
    }
    // Index 1 fills in Bing's middle case, first=11 with FORM=PERE: first is ten times the index
    // plus one, so 1 gives 11 and 2 gives 21.
    EXPECT_EQ(engines::bing_engine().page_url("h", encoded, 1), "h/search?q=%E9%95%BF%E5%B0%BE&first=11&FORM=PERE");
}

// The default engine's requests, byte for byte as they have always been: its mobile
// pages over plain http with the tool's usual headers.
TEST(EngineRequests, TheDefaultEngineAsksWhatItAlwaysAsked) {
    const engines::EngineProfile& baidu = engines::baidu_engine();
    // Index 1 gives pn=10, ten results per page, and the escaped keyword %41 is placed as given,
    // not escaped again.
    EXPECT_EQ(baidu.page_url("http://m.example:8", "%41", 1),
              "http://m.example:8/ssid=0/from=0/bd_page_type=1/uid=0/baiduid=7B3D91E04A6C28F5D0B7E36A19C4F82E"
              "/pu=sz%40224_220%2Cta%40middle____/baiduid=7B3D91E04A6C28F5D0B7E36A19C4F82E"
              "/s?ref=www_colorful&lid=10920360957018508356&word=%41&pn=10&rn=10&tn=middle&prest=111041&st=111081"
              "&usm=0&sa=np");
    EXPECT_EQ(baidu.suggestion_url("http://s.example", gbk(u8"长尾")),
              "http://s.example/su?wd=%E9%95%BF%E5%B0%BE&sugmode=2&json=1&p=3"
              "&sid=8835_1461_8234_8674_8489_8057_8504_8593_8580_8783_7799_7963_8447_8736_8435_8457"
              "&req=2&bs=&cb=jQuery110202664442080056231_1410524308400&_=1410524308402");
    // Both services are plain http, no page headers are added, and this profile is the one flagged
    // default.
    EXPECT_TRUE(baidu.search_service.starts_with("http://"));
    EXPECT_TRUE(baidu.suggest_service.starts_with("http://"));
    EXPECT_TRUE(baidu.page_headers.empty());
    EXPECT_TRUE(baidu.default_engine);
}

// Answers arrive as raw bytes in each engine's own wrapping; the expected suggestions are written
// as UTF-8 and converted to GBK before the comparison, so read_suggestions yields GBK strings.
TEST(EngineRequests, SuggestionAnswersOfEachEngine) {
    struct AnswerCase {
        const engines::EngineProfile& (*engine)();
        std::string answer;
        std::vector<std::u8string> suggestions;
    };
    const std::vector<AnswerCase> cases = {
        {engines::sogou_engine,
         utf8_bytes(u8"window.sogou.sug([\"长尾\",[\"长尾词\",\"长尾 \\\"引号\\\"\"],[\"0;0;0\"],[]],-1);"),
         {u8"长尾词", u8"长尾 \"引号\""}},
        // Sogou's older answers come in GBK.
        {engines::sogou_engine, "window.sogou.sug([\"x\",[\"" + gbk(u8"长尾词") + "\"]],-1);", {u8"长尾词"}},
        {engines::so360_engine,
         utf8_bytes(
             u8"{\"result\":[{\"word\":\"长尾关键词\",\"type\":\"0\"},{\"word\":\"长尾\\u8bcd\"}],\"version\":\"a\"}"),
         {u8"长尾关键词", u8"长尾词"}},
        {engines::shenma_engine,
         utf8_bytes(u8"{\"q\":\"长尾\",\"r\":[{\"w\":\"长尾效应\"},{\"w\":\"长尾理论\"}]}"),
         {u8"长尾效应", u8"长尾理论"}},
        {engines::bing_engine, utf8_bytes(u8"[\"长尾\",[\"长尾词\",\"长尾理论\"]]"), {u8"长尾词", u8"长尾理论"}},
        {engines::bing_engine, "<html>not json</html>", {}},
        // A character GBK lacks, escaped or not, is a question mark; a cut answer gives nothing.
        {engines::shenma_engine, utf8_bytes(u8"{\"r\":[{\"w\":\"a\\ud83d\\ude00\"},{\"w\":\"b😀\"}]}"), {u8"a?", u8"b?"}},
        {engines::bing_engine, utf8_bytes(u8"[\"长尾\",[\"长尾词\",\"长尾理"), {}},
    };
    for (const AnswerCase& answer_case : cases) {
        SCOPED_TRACE(answer_case.answer);
        std::vector<std::string> expected;
        for (const std::u8string& suggestion : answer_case.suggestions)
            expected.push_back(gbk(suggestion));
        EXPECT_EQ(answer_case.engine().read_suggestions(answer_case.answer), expected);
    }
}

// Lookup accepts the short name, here also in capitals, or the Chinese display name; an unknown
// name gives a null pointer, and all_engines lists five profiles with the default engine first.
TEST(EngineRequests, EnginesFoundByEitherName) {
    EXPECT_EQ(engines::find_engine("sogou"), &engines::sogou_engine());
    EXPECT_EQ(engines::find_engine("BING"), &engines::bing_engine());
    EXPECT_EQ(engines::find_engine("360搜索"), &engines::so360_engine());
    EXPECT_EQ(engines::find_engine("神马"), &engines::shenma_engine());
    EXPECT_EQ(engines::find_engine("google"), nullptr);
    ASSERT_EQ(engines::all_engines().size(), 5u);
    EXPECT_EQ(engines::all_engines().front(), &engines::baidu_engine());
}

} // namespace
