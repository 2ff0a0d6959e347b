// siteharvest --read-page: a saved page read as a run reads it, its exit codes, and the
// user's rules applied for the default engine (百度) only.

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/startup/read_page_command.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "results/program_files.h"
#include "support/gbk_literal.h"
#include "support/result_pages.h"

namespace {

using test_support::gbk;
using test_support::utf8_bytes;

// One table row: the bytes written to page.html, the arguments placed after the file path, the
// exit code the command must return, the whole UTF-8 output it must print, and words its problem
// text must contain.
struct ReadPageCase {
    const char* name;
    std::string page; // the saved file's bytes
    std::vector<std::string> engine_arguments;
    int exit_code;
    std::string output;      // whole, UTF-8
    std::string error_words; // contained in what is said of problems
};

// The page declares gb2312 in a meta tag, and only its one result is turned into GBK bytes by
// gbk(). The surrounding markup stays ASCII, and the case expects the Chinese title back as UTF-8
// in the output.
const std::string SOGOU_GBK_PAGE =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\"></head><body>" +
    gbk(u8"<div class=\"rb\"><h3 class=\"pt\"><a href=\"http://gbk.example.cn/\">中文标题</a></h3></div>") +
    "</body></html>";

// The link text is escaped markup. The expected output shows the entities decoded to literal angle
// brackets, with the address in the second column and the original https href in the fourth.
const std::string BING_PAGE =
    utf8_bytes(u8"<meta charset=\"utf-8\"><ol id=\"b_results\"><li class=\"b_algo\"><h2><a href=\"https://b.example/\">"
               u8"&lt;b&gt;x&lt;/b&gt;</a></h2></li></ol>");

class ReadPage : public testing::Test {
protected:
    std::string folder_path() const { return folder.path().toStdString(); }

    // Writes the page to page.html in the temporary folder and puts --read-page and that path
    // before the given arguments. It then runs the command with the same folder as its program
    // folder and captures both streams. The arguments are taken by value, so the insert leaves the
    // caller's vector alone.
    int read(const std::string& page, std::vector<std::string> arguments, std::string& output, std::string& error) {
        const std::string file = folder_path() + "/page.html";
        EXPECT_TRUE(platform::write_file(file, page));
        arguments.insert(arguments.begin(), {"--read-page", file});
        std::ostringstream out, err;
        const int code = app::read_page_command(arguments, folder_path(), out, err);
        output = out.str();
        error = err.str();
        return code;
    }

    QTemporaryDir folder;
};

TEST_F(ReadPage, PagesEnginesAndExitCodes) {
    const std::vector<ReadPageCase> cases = {
        {"百度 by default, no charset declared: UTF-8",
         test_support::result_page({"a.example", "b.example"}),
         {},
         0,
         "页面类别：有结果\n1\thttp://a.example/\tTitle\t\n2\thttp://b.example/\tTitle\t\n",
         ""},
        {"a declared GBK page of Sogou",
         SOGOU_GBK_PAGE,
         {"--engine", "sogou"},
         0,
         "页面类别：有结果\n1\thttp://gbk.example.cn/\t中文标题\thttp://gbk.example.cn/\n",
         ""},
        {"an engine by its Chinese name; a title in markup stays text",
         BING_PAGE,
         {"--engine", "必应"},
         0,
         "页面类别：有结果\n1\thttp://b.example/\t<b>x</b>\thttps://b.example/\n",
         ""},
        {"no entries",
         utf8_bytes(u8"<div class=\"b_no\">没有</div>"),
         {"--engine", "bing"},
         1,
         "页面类别：无结果\n",
         ""},
        {"another engine's page", BING_PAGE, {"--engine", "360"}, 1, "页面类别：未识别\n", ""},
        {"an unknown engine", BING_PAGE, {"--engine", "google"}, 2, "", "未知的搜索引擎：google"},
        {"an engine without its name", BING_PAGE, {"--engine"}, 2, "", "用法"},
        {"something else beside", BING_PAGE, {"--pages", "3"}, 2, "", "用法"},
    };
    // Every case overwrites the same page.html, and SCOPED_TRACE labels any failure with the
    // case's name.
    for (const ReadPageCase& page_case : cases) {
        SCOPED_TRACE(page_case.name);
        std::string output, error;
        EXPECT_EQ(read(page_case.page, page_case.engine_arguments, output, error), page_case.exit_code);
        EXPECT_EQ(output, page_case.output);
        // The problem text is only required to contain error_words, not to equal it.
        EXPECT_NE(error.find(page_case.error_words), std::string::npos) << error;
    }
}

// A path with no file behind it exits with 2 and says the file cannot be read. Arguments without
// --read-page, such as --engine alone, also exit with 2.
TEST_F(ReadPage, AMissingFileIsBadInput) {
    std::ostringstream out, err;
    EXPECT_EQ(app::read_page_command({"--read-page", folder_path() + "/none.html"}, folder_path(), out, err), 2);
    EXPECT_NE(err.str().find("无法读取文件"), std::string::npos);
    EXPECT_EQ(app::read_page_command({"--engine", "bing"}, folder_path(), out, err), 2);
}

TEST_F(ReadPage, TheUsersRulesStandForTheEngineTheyName) {
    const std::string rules_file = platform::program_file(folder_path(), results::program_files::rules());
    ASSERT_TRUE(platform::write_file(rules_file, "# mine\n<b>(?<site>[a-z.]+)</b>\n"));
    const std::string page = "<p><b>rule.example</b></p>";
    std::string output, error;
    EXPECT_EQ(read(page, {}, output, error), 0);
    EXPECT_NE(output.find("1\thttp://rule.example/\t\t\n"), std::string::npos) << output;
    // The output must cite the rule's line number, 2, set off by spaces.
    EXPECT_NE(output.find(" 2 "), std::string::npos) << "names the rule's line: " << output;
    // The same rule is not used when sogou is named, so nothing is found and the exit code is 1.
    EXPECT_EQ(read(page, {"--engine", "sogou"}, output, error), 1);

    // A rule that names its engine applies to that engine alone.
    ASSERT_TRUE(platform::write_file(rules_file, gbk(u8"@搜狗 <i>(?<site>[a-z.]+)</i>\n<b>(?<site>[a-z.]+)</b>\n")));
    const std::string both = "<p><b>rule.example</b><i>named.example</i></p>";
    // The page holds both marks. With that engine named, the tagged rule must give named.example
    // as the first entry; with no engine named, the untagged rule must give rule.example.
    EXPECT_EQ(read(both, {"--engine", "sogou"}, output, error), 0);
    EXPECT_NE(output.find("1\thttp://named.example/\t\t\n"), std::string::npos) << output;
    EXPECT_EQ(read(both, {}, output, error), 0);
    EXPECT_NE(output.find("1\thttp://rule.example/\t\t\n"), std::string::npos) << output;

    ASSERT_TRUE(platform::write_file(rules_file, "(unclosed\n"));
    EXPECT_EQ(read(page, {}, output, error), 2);
    EXPECT_NE(error.find("第 1 行"), std::string::npos) << error;
}

} // namespace
