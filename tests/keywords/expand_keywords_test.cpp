/*
 * Covers expansion of main-box keywords into suggestion lines. The URL builder and the answer
 * parser are tested alone. Full expansions then run against a FakeHttpServer, with FakeBoxes as
 * the input and output boxes and expand_and_wait blocking until the run ends. The checks cover the
 * requests sent, one per line of the main box, and the text appended to long_tail.
 */
#include "keywords/expand_keywords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_boxes.h"
#include "platform/http_transport.h"
#include "support/fake_http_server.h"
#include "support/gbk_literal.h"

namespace {

using test_support::FakeHttpServer;
using test_support::gbk;
using test_support::RecordedRequest;
using test_support::Reply;

// The fixed query text that follows every encoded word. The tests compare it byte for byte and
// read nothing into its parts.
constexpr std::string_view kTail =
    "&sugmode=2&json=1&p=3&sid=8835_1461_8234_8674_8489_8057_8504_8593_8580_8783_7799_7963_8447_8736_8435_8457"
    "&req=2&bs=&cb=jQuery110202664442080056231_1410524308400&_=1410524308402";

using keywords_test::FakeBoxes;
using keywords_test::jsonp;

// Answers every suggestion request with the list given for its wd value.
FakeHttpServer::Handler answer_by_keyword(std::vector<std::pair<std::string, std::string>> answers) {
    // The answers are copied into the handler because it outlives this call. The match includes
    // the '&' after the word, so "%61" cannot match a longer word that starts with it. Unknown
    // words get an empty list.
    return [answers](const RecordedRequest& request) {
        for (const auto& [encoded, body] : answers)
            if (request.target.starts_with("/su?wd=" + encoded + "&"))
                return Reply::text(body, "text/javascript");
        return Reply::text(jsonp(""), "text/javascript");
    };
}

TEST(SuggestionAnswer, ItemsAreTakenVerbatimBetweenTheMarkers) {
    struct Case {
        std::string answer;
        std::vector<std::string> items;
    };
    // Items are copied as they stand between the markers, escapes and spaces included. A zero byte
    // put in at index 3 ends the text before any list marker, so nothing is found.
    const std::vector<Case> cases = {
        {jsonp(R"("x1","x2")"), {"x1", "x2"}},
        {jsonp(R"("one")"), {"one"}},
        {jsonp(""), {}},                                                     // empty list: no quote after "["
        {jsonp(R"("say \"hi\"","\u4e2d")"), {R"(say \"hi\")", R"(\u4e2d)"}}, // escapes stay
        {jsonp(R"(" padded ")"), {" padded "}},                              // no trimming
        {R"({"s":["a","b"]})", {}},                                          // no end marker
        {R"(cb({q:"a",x:["a"]});)", {}},                                     // no "s" member
        {"", {}},
        {std::string(jsonp(R"("a","b")")).insert(3, 1, '\0'), {}}, // text ends at the zero byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(keywords::suggestions_from_answer(c.answer), c.items) << c.answer;
}

TEST(SuggestionUrl, EncodesEveryByteAndAppendsTheFixedTail) {
    // Every byte is percent-encoded in upper-case hex, letters too: "abc" gives %61%62%63 and a
    // space gives %20. An empty word still gives "wd=" followed by the tail.
    EXPECT_EQ(keywords::suggestion_url("http://sug.test", "abc"), "http://sug.test/su?wd=%61%62%63" + std::string(kTail));
    EXPECT_EQ(keywords::suggestion_url("http://sug.test", gbk(u8"中 ")),
              "http://sug.test/su?wd=%E4%B8%AD%20" + std::string(kTail));
    EXPECT_EQ(keywords::suggestion_url("http://h:81", ""), "http://h:81/su?wd=" + std::string(kTail));
}

TEST(ExpandKeywords, SendsTheSuggestionRequestWithTheRawHeaderDefaults) {
    // What earlier tests of this program left in the process's cookie store stays out.
    platform::process_cookie_store().clear();
    FakeHttpServer server(answer_by_keyword({{"%61%62%63", jsonp(R"("x1","x2")")}}));
    FakeBoxes boxes;
    boxes.main = "abc";
    boxes.long_tail = "old\r\n";
    ASSERT_TRUE(keywords_test::expand_and_wait(boxes, server.host_port()));

    ASSERT_EQ(server.request_count(), 1u);
    const RecordedRequest request = server.requests()[0];
    const std::string url = "http://" + server.host_port() + "/su?wd=%61%62%63" + std::string(kTail);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/su?wd=%61%62%63" + std::string(kTail));
    EXPECT_EQ(request.header("Referer"), url);
    EXPECT_EQ(request.header("Accept-Language"), "zh-cn");
    EXPECT_EQ(request.header("Accept")->substr(0, 10), "image/gif,");
    // The Referer repeats the request's own full URL. Each suggestion is appended to long_tail
    // with CRLF after it, following the text the box already held.
    EXPECT_EQ(request.header("User-Agent")->substr(0, 34), "Mozilla/4.0 (compatible; MSIE 6.0;");
    EXPECT_EQ(request.header_count("Cookie"), 0u);
    // Appended at the end, after what the box held.
    EXPECT_EQ(boxes.long_tail, "old\r\nx1\r\nx2\r\n");
}

TEST(ExpandKeywords, EveryLineIsRequestedInOrderIncludingBlankOnes) {
    struct Case {
        std::string main;
        std::vector<std::string> encoded_words;
    };
    // The main box is split on CRLF. A blank line in the middle is still requested, with an empty
    // word, while a final CRLF adds no line and an empty box sends nothing.
    const std::vector<Case> cases = {
        {"a\r\n\r\nb", {"%61", "", "%62"}},
        {"a\r\nb\r\n", {"%61", "%62"}}, // a final line break adds no request
        {"\r\na", {"", "%61"}},
        {"", {}},
        {" a ", {"%20%61%20"}},
    };
    for (const Case& c : cases) {
        FakeHttpServer server(answer_by_keyword({}));
        FakeBoxes boxes;
        boxes.main = c.main;
        ASSERT_TRUE(keywords_test::expand_and_wait(boxes, server.host_port()));
        std::vector<std::string> words;
        for (const RecordedRequest& request : server.requests()) {
            const std::string prefix = "/su?wd=";
            // The word runs from "/su?wd=" to the first '&'. Every byte of it is percent-encoded,
            // so no '&' can appear inside it.
            words.push_back(request.target.substr(prefix.size(), request.target.find('&') - prefix.size()));
        }
        EXPECT_EQ(words, c.encoded_words) << c.main;
        EXPECT_EQ(boxes.long_tail, "");
    }
}

TEST(ExpandKeywords, RepeatedSuggestionsAreAppendedEachTime) {
    // Suggestions are not deduplicated across words: both answers append "same".
    FakeHttpServer server(answer_by_keyword({{"%61", jsonp(R"("same")")}, {"%62", jsonp(R"("same")")}}));
    FakeBoxes boxes;
    boxes.main = "a\r\nb";
    ASSERT_TRUE(keywords_test::expand_and_wait(boxes, server.host_port()));
    EXPECT_EQ(boxes.long_tail, "same\r\nsame\r\n");
}

TEST(ExpandKeywords, FailedOrBrokenAnswersAppendNothingAndTheRunGoesOn) {
    // Word a gets a 500 status. Word b gets a body cut short of its Content-Length. Word c gets a
    // 5 MiB body. None of them appends anything, all four words are still requested, and only d's
    // item reaches long_tail.
    FakeHttpServer server([](const RecordedRequest& request) {
        if (request.target.starts_with("/su?wd=%61&"))
            return Reply::status(500, "Internal Server Error", {}, jsonp(R"("from500")").substr(0, 20));
        if (request.target.starts_with("/su?wd=%62&"))
            return Reply::raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + jsonp("").substr(0, 10));
        if (request.target.starts_with("/su?wd=%63&"))
            return Reply::text(std::string(5 * 1024 * 1024, 'x'));
        return Reply::text(jsonp(R"("ok")"));
    });
    FakeBoxes boxes;
    boxes.main = "a\r\nb\r\nc\r\nd";
    ASSERT_TRUE(keywords_test::expand_and_wait(boxes, server.host_port()));
    EXPECT_EQ(server.request_count(), 4u);
    EXPECT_EQ(boxes.long_tail, "ok\r\n");
}

TEST(ExpandKeywords, GbkSuggestionsArriveUnconverted) {
    // The answer is taken as GBK text as it stands.
    const std::string item = gbk(u8"长尾词");
    // The answer's bytes reach long_tail exactly as sent.
    FakeHttpServer server(answer_by_keyword({{"%E4%B8%AD", jsonp("\"" + item + "\"")}}));
    FakeBoxes boxes;
    boxes.main = gbk(u8"中");
    ASSERT_TRUE(keywords_test::expand_and_wait(boxes, server.host_port()));
    EXPECT_EQ(boxes.long_tail, item + "\r\n");
}

} // namespace
