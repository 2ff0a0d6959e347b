// What a home page says of its site: the title decoded by the answer's charset, the
// program that built it, its record numbers.

#include <gtest/gtest.h>

#include "site_check/page_facts.h"

namespace {

using site_check::page_facts;

// "中文标题" in GBK.
const std::string GBK_TITLE = "\xD6\xD0\xCE\xC4\xB1\xEA\xCC\xE2";

// Each case gives a head and body with the title expected; a charset in the head is used first,
// then one declared in a meta tag, and with neither the bytes must still come out right whether
// they are UTF-8 or GBK.
TEST(PageFacts, TheTitleIsDecodedByTheCharsetTheAnswerOrThePageGives) {
    struct Case {
        const char* name;
        std::string head;
        std::string body;
        std::string title;
    };
    // A content type with no charset, so only the body can tell how the title is encoded.
    const std::string html_head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n";
    // Tracing the folding case: leading and trailing whitespace is dropped, each run of spaces,
    // tabs and line breaks becomes one space, and the hex and decimal character references become
    // characters, giving "A B " and two characters; an unclosed title or none at all gives an
    // empty string.
    for (const Case& test : {
             Case{"the head's charset", "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=GBK\r\n\r\n",
                  "<title>" + GBK_TITLE + "</title>", "中文标题"},
             Case{"the page's declaration", html_head,
                  "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\"><title>" + GBK_TITLE +
                      "</title>",
                  "中文标题"},
             Case{"valid UTF-8 without a word", html_head, "<TITLE lang=zh>中文标题</TITLE>", "中文标题"},
             Case{"GBK without a word", html_head, "<title>" + GBK_TITLE + "</title>", "中文标题"},
             Case{"markup stays text", html_head, "<title>&lt;b&gt;x&lt;/b&gt; &amp; <b>y</b></title>",
                  "<b>x</b> & <b>y</b>"},
             Case{"spaces and lines folded", html_head, "<title>\n  A \t\r\n B &#x4E2D;&#25991;\n</title>", "A B 中文"},
             Case{"a stray byte-order mark", html_head, "<title>\xEF\xBB\xBF x</title>", "x"},
             Case{"no title", html_head, "<html><body>x</body></html>", ""},
             Case{"a title never closed", html_head, "<title>never closed", ""},
         }) {
        // The case name goes into the failure message so a failing row names itself.
        EXPECT_EQ(page_facts(test.head, test.body).title, test.title) << test.name;
    }
}

// A generator meta tag wins, whatever its attribute order or quoting; without one, a path, a
// script or an X-Powered-By header names the program, and a PHP header's slash becomes a space in
// "PHP 8.1.2".
TEST(PageFacts, TheProgramIsTheGeneratorElseTheFirstMarkFound) {
    struct Case {
        std::string head;
        std::string body;
        std::string program;
    };
    // No headers here, so the body alone supplies the marks except in the two cases that carry
    // their own head.
    const std::string plain = "HTTP/1.1 200 OK\r\n\r\n";
    for (const Case& test : {
             // The meta tag's content, version included, is taken over the path mark in the link
             // that follows it.
             Case{plain, "<meta content=\"WordPress 6.4.2\" name=\"generator\"><link href=/wp-content/x.css>",
                  "WordPress 6.4.2"},
             Case{plain, "<meta name=generator content='Discuz! X3.4'>", "Discuz! X3.4"},
             Case{plain, "<link rel=stylesheet href=\"/wp-content/themes/a/style.css\">", "WordPress"},
             Case{"HTTP/1.1 200 OK\r\nX-Powered-By: ThinkPHP\r\n\r\n", "<p>x</p>", "ThinkPHP"},
             Case{"HTTP/1.1 200 OK\r\nX-Powered-By: PHP/8.1.2\r\n\r\n", "<p>x</p>", "PHP 8.1.2"},
             Case{plain, "<script src=\"/zb_users/theme/x.js\"></script>", "Z-Blog"},
             Case{plain, "<script>var maccms={\"path\":\"\"};</script>", "苹果CMS"},
             Case{plain, "<p>nothing to tell</p>", ""},
         }) {
        EXPECT_EQ(page_facts(test.head, test.body).program, test.program) << test.body;
    }
}

// Record numbers lose the spaces between their parts, only the text of an element is read and not
// its link, and words about records with no number give nothing.
TEST(PageFacts, RecordNumbersAreReadAsThePageWritesThem) {
    struct Case {
        std::string body;
        std::string icp;
        std::string police;
    };
    for (const Case& test : {
             Case{"<a href=\"https://beian.miit.gov.cn/\">京ICP备12345678号-1</a>", "京ICP备12345678号-1", ""},
             Case{"粤 ICP 证 030173 号", "粤ICP证030173号", ""},
             Case{"<span>沪ICP备2021000001号</span><a>沪公网安备 31010402001234号</a>", "沪ICP备2021000001号",
                  "沪公网安备31010402001234号"},
             Case{"ICP备案查询", "", ""},
         }) {
        // A bare 200 head, so everything comes from the body.
        const site_check::PageFacts facts = page_facts("HTTP/1.1 200 OK\r\n\r\n", test.body);
        EXPECT_EQ(facts.icp, test.icp) << test.body;
        // The second record number stays empty when the page has none.
        EXPECT_EQ(facts.police, test.police) << test.body;
    }
}

} // namespace
