// `siteharvest check` in this process, against loopback sites: each input kind and output
// format, the exit codes with their input, and a stop that writes the answers so far.


#include <gtest/gtest.h>

#include <sstream>

#include "app/command/check_command.h"
#include "platform/file_io.h"
#include "support/fake_http_server.h"
#include "support/test_folder.h"

namespace {

using test_support::FakeHttpServer;
using test_support::RecordedRequest;
using test_support::Reply;

// Each run uses the test folder as its program folder, so check history written by one run is read
// by the next run in the same test.
class CheckCommandTest : public testing::Test {
protected:
    std::string path(const char* name) const { return folder.path(name); }
    void write(const char* name, const std::string& bytes) const { ASSERT_TRUE(folder.write(name, bytes)); }
    std::string read(const char* name) const { return folder.read(name); }

    int run(std::vector<std::string> arguments, std::function<bool()> stop = {}) {
        // Both streams are emptied so each run's messages are checked on their own.
        out.str({});
        err.str({});
        app::AppConfig config;
        config.run.program_dir = platform::from_native_path(folder.path());
        // The stop callback is passed as stop_requested. It is empty unless a test supplies one.
        return app::command::check_command(arguments, config,
                                           {.out = out, .err = err, .stop_requested = std::move(stop)});
    }

    // The title is entity-escaped, so the check must decode it to "<b>x</b>". The page also holds
    // a 备案号 in a paragraph.
    FakeHttpServer site{[](const RecordedRequest&) {
                            return Reply::text("<title>&lt;b&gt;x&lt;/b&gt;</title><p>京ICP备12345678号</p>");
                        },
                        2};
    // Answers every request with 404, which the output shows as the status.
    FakeHttpServer gone{[](const RecordedRequest&) { return Reply::status(404, "Not Found"); }, 3};
    test_support::TestFolder folder;
    std::ostringstream out, err;
};

TEST_F(CheckCommandTest, EachInputKindAndOutputFormatHoldTheAnswers) {
    const std::string host = site.host_port();
    // The list has a BOM, CRLF line ends, a blank line, an address padded with spaces, a bare
    // host:port and a non-web address. All are read, and the blank line is skipped.
    write("list.txt", "\xEF\xBB\xBF" + host + "\r\n\r\n  " + gone.url() + "  \r\nftp://nowhere.example/\r\n");
    // The 网址 column is found by its header. The quoted title, with a comma and doubled quotes,
    // must not shift the columns.
    write("export.csv", "\xEF\xBB\xBF序号,网址,标题\r\n1," + site.url() + ",\"a, \"\"b\"\"\"\r\n2," + gone.url() + ",c\r\n");
    // The 网址 key is read from each line, even when the 序号 key is missing.
    write("export.jsonl", "{\"序号\":\"1\",\"网址\":\"" + site.url() + "\"}\n{\"网址\":\"" + gone.url() + "\"}\n");

    ASSERT_EQ(run({"--in", path("list.txt"), "--out", path("out.csv")}), 0) << err.str();
    EXPECT_EQ(read("out.csv").substr(0, 3), "\xEF\xBB\xBF");
    std::string csv = read("out.csv").substr(3);
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "网址,状态,最终网址,网站标题,建站程序,备案号,响应毫秒,检测时间,公安备案号");
    // The bare host is written as it was given, with the fetched address as 最终网址 and an empty
    // 建站程序.
    EXPECT_NE(csv.find("\r\n" + host + ",200," + site.url() + ",<b>x</b>,,京ICP备12345678号,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\r\n" + gone.url() + ",404,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\r\nftp://nowhere.example/,不是网址,"), std::string::npos) << csv;
    EXPECT_NE(out.str().find("已写入"), std::string::npos);

    ASSERT_EQ(run({"--in", path("export.csv"), "--out", path("out.jsonl"), "--concurrency", "1"}), 0) << err.str();
    const std::string lines = read("out.jsonl");
    // Compared only up to 响应毫秒, because that field and the check time change from run to run.
    EXPECT_EQ(lines.substr(0, lines.find("\"响应毫秒\":")),
              "{\"网址\":\"" + site.url() + "\",\"状态\":\"200\",\"最终网址\":\"" + site.url() +
                  "\",\"网站标题\":\"<b>x</b>\",\"建站程序\":\"\",\"备案号\":\"京ICP备12345678号\",")
        << lines;
    EXPECT_NE(lines.find(",\"检测时间\":\"20"), std::string::npos) << lines;
    EXPECT_NE(lines.find("\"状态\":\"404\""), std::string::npos);

    ASSERT_EQ(run({"--in", path("export.jsonl"), "--out", path("out.txt")}), 0) << err.str();
    // The .txt output is GBK and tab-separated.
    EXPECT_EQ(read("out.txt").substr(0, 4), "\xCD\xF8\xD6\xB7"); // 网址 in GBK
    EXPECT_NE(read("out.txt").find("\t200\t"), std::string::npos);

    ASSERT_EQ(run({"--in", path("list.txt"), "--out", path("out.xlsx")}), 0) << err.str();
    // An .xlsx file is a zip archive, which begins with "PK".
    EXPECT_EQ(read("out.xlsx").substr(0, 2), "PK");
}

TEST_F(CheckCommandTest, ASiteCheckedInTheLastDaysIsAnsweredFromTheHistoryUnlessAskedAgain) {
    // Two addresses on one site plus the 404 site.
    write("list.txt", site.url() + "\n" + site.url("/other") + "\n" + gone.url() + "\n");
    ASSERT_EQ(run({"--in", path("list.txt"), "--out", path("first.csv")}), 0) << err.str();
    // Two addresses of one site: its home page fetched once.
    EXPECT_EQ(site.request_count(), 1u);
    EXPECT_EQ(gone.request_count(), 1u);

    ASSERT_EQ(run({"--in", path("list.txt"), "--out", path("second.csv")}), 0) << err.str();
    EXPECT_EQ(site.request_count(), 1u);
    EXPECT_EQ(gone.request_count(), 1u);
    // All three addresses are answered from the history, so neither server is asked again.
    EXPECT_NE(out.str().find("3 个取自 7 天内的检测"), std::string::npos) << out.str();
    // Answers from the history give an output identical to the first run.
    EXPECT_EQ(read("second.csv"), read("first.csv"));

    // --recheck bypasses the history: each server gets one more request.
    ASSERT_EQ(run({"--in", path("list.txt"), "--out", path("third.csv"), "--recheck"}), 0) << err.str();
    EXPECT_EQ(site.request_count(), 2u);
    EXPECT_EQ(gone.request_count(), 2u);
}

// Usage and input errors exit with 2, and an output that cannot be written exits with 3. In no
// case is o.txt created or the site fetched.
TEST_F(CheckCommandTest, BadUsageOrInputWritesNothingAndSaysWhatIsWrong) {
    write("list.txt", site.url() + "\n");
    write("empty.txt", "\r\n \r\n");
    write("nocolumn.csv", "a,b\r\n1,2\r\n");
    struct Case {
        std::vector<std::string> arguments;
        int code;
        const char* said;
    };
    for (const Case& test : {
             Case{{}, 2, "--in"},
             Case{{"--in", path("list.txt")}, 2, "--out"},
             Case{{"--in", path("list.txt"), "--out", path("o.doc")}, 2, ".jsonl"},
             Case{{"--in", path("list.txt"), "--out", path("o.txt"), "--concurrency", "0"}, 2, "1 到 256"},
             Case{{"--in", path("list.txt"), "--out", path("o.txt"), "--concurrency", "257"}, 2, "257"},
             Case{{"--in", path("list.txt"), "--out", path("o.txt"), "--bogus"}, 2, "--bogus"},
             Case{{"--in", path("list.txt"), "--out", path("o.txt"), "extra"}, 2, "extra"},
             Case{{"--in", path("none.txt"), "--out", path("o.txt")}, 2, "无法读取"},
             Case{{"--in", path("empty.txt"), "--out", path("o.txt")}, 2, "空的"},
             Case{{"--in", path("nocolumn.csv"), "--out", path("o.txt")}, 2, "网址"},
             Case{{"--in", path("list.txt"), "--out", path("no/such/folder/o.txt")}, 3, "无法写入"},
         }) {
        EXPECT_EQ(run(test.arguments), test.code);
        EXPECT_NE(err.str().find(test.said), std::string::npos) << err.str();
    }
    EXPECT_FALSE(folder.exists("o.txt"));
    EXPECT_EQ(site.request_count(), 0u);
    // Help goes to out and exits with 0.
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_NE(out.str().find("--concurrency"), std::string::npos);
}

TEST_F(CheckCommandTest, AStopEndsAtOnceWithTheAnswersSoFarInTheOutput) {
    FakeHttpServer silent{[](const RecordedRequest&) { return Reply::never_answer(); }, 4};
    write("list.txt", site.url() + "\n" + silent.url() + "\n");
    // One at a time: the silent site is asked only once the first one's answer is in.
    const int code = run({"--in", path("list.txt"), "--out", path("out.csv"), "--concurrency", "1"},
                         [&] { return silent.request_count() == 1; });
    // A stop exits with 130 and still writes the file, with the silent site left out.
    EXPECT_EQ(code, 130);
    const std::string csv = read("out.csv");
    EXPECT_NE(csv.find(site.url() + ",200,"), std::string::npos) << csv;
    EXPECT_EQ(csv.find(silent.url()), std::string::npos) << csv;
}

} // namespace
