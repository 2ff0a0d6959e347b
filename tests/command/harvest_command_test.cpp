// `siteharvest harvest` in this process, against loopback engines: each output format
// read back, the exit codes with their input, a stop and a block that end the run early,
// only-new across two runs, two engines, and main keywords expanded first.


#include <gtest/gtest.h>

#include <sstream>

#include "app/command/harvest_command.h"
#include "engines/engine_list.h"
#include "platform/file_io.h"
#include "support/fake_engine.h"
#include "support/fake_http_server.h"
#include "support/gbk_literal.h"
#include "support/result_pages.h"
#include "support/test_folder.h"

namespace {

using test_support::gbk;
using test_support::Reply;
using test_support::result_page;

// Each test gets a new fixture: a temporary program folder, a fake engine served as "baidu", a
// fixed second engine served as "sogou", and a suggestion server, all on loopback, with
// harvest_command run in this process.
class HarvestCommandTest : public testing::Test {
protected:
    // The default engine answers each page with two sites named from the keyword and the page
    // offset. For example, keyword k1 at offset 0 gives k10-a.example and k10-b.example, and each
    // entry carries the snippet "<b>x</b>".
    HarvestCommandTest() {
        engine.serve([](const std::string& word, int offset) {
            const std::string site = test_support::decoded_keyword(word) + std::to_string(offset);
            return result_page({site + "-a.example", site + "-b.example"}, "<b>x</b>");
        });
    }

    // The config is built again on every run, so a row_pause set in a test before run() takes
    // effect. The short back-offs keep retries after a failed page down to tens of milliseconds.
    app::AppConfig config() const {
        app::AppConfig config;
        // Keyword expansion asks this server, so the main-keyword test can count its requests.
        config.suggest_services = {{"baidu", suggestions.url("")}};
        config.run.program_dir = platform::from_native_path(folder.path());
        config.run.settings.row_pause = row_pause;
        config.run.settings.first_back_off = harvest::Millis(20);
        config.run.settings.longest_back_off = harvest::Millis(40);
        config.expansion_pace = {std::chrono::milliseconds(1), 5};
        config.run.engine_services = {{"baidu", engine.server.url("")}, {"sogou", sogou.url("")}};
        return config;
    }

    std::string path(const char* name) const { return folder.path(name); }
    void write(const char* name, const std::string& bytes) const { ASSERT_TRUE(folder.write(name, bytes)); }
    std::string read(const char* name) const { return folder.read(name); }
    bool exists(const char* name) const { return folder.exists(name); }

    // Clears both streams first, so each check sees only this run's messages. The optional stop
    // callback is polled by the command as its stop request. Returns the command's exit code.
    int run(std::vector<std::string> arguments, std::function<bool()> stop = {}) {
        out.str({});
        err.str({});
        return app::command::harvest_command(arguments, config(),
                                             {.out = out, .err = err, .stop_requested = std::move(stop)});
    }

    test_support::FakeEngine engine;
    // Every suggestion request gets the same two suggestions, kone and ktwo, whatever the keyword,
    // wrapped in a script callback.
    test_support::FakeHttpServer suggestions{[](const test_support::RecordedRequest&) {
        return Reply::text("jQuery110202664442080056231_1410524308400({q:\"k\",p:false,\"s\":[\"kone\",\"ktwo\"]});");
    }};
    // The "sogou" service lists the same single site for any keyword and page. Runs that use both
    // engines therefore get one s.example row per keyword.
    test_support::FakeHttpServer sogou{[](const test_support::RecordedRequest&) {
        return Reply::text("<div class=\"rb\"><h3 class=\"pt\"><a href=\"http://s.example/\">s</a></h3></div>");
    }};
    test_support::TestFolder folder;
    std::ostringstream out, err;
    // Zero, so rows follow each other without waiting; the stop test raises it to keep the run
    // going long enough to be stopped.
    harvest::Millis row_pause{0};
};

TEST_F(HarvestCommandTest, EachOutputFormatHoldsTheRowsAndTheRowsFileIsGone) {
    // The keyword file opens with a UTF-8 byte order mark, which must not stick to the first
    // keyword; otherwise the first site would not be k10-a.example.
    write("k.txt", "\xEF\xBB\xBF"
                   "k1\nk2\n");
    // The xlsx case is checked only for the zip signature "PK". Its empty holds always matches,
    // because find("") returns 0.
    struct Case {
        const char* out;
        std::string starts;
        std::string holds;
    };
    for (const Case& test : {Case{"out.txt", "http://k10-a.example/\r\n", "http://k20-b.example/\r\n"},
                             Case{"out.csv", "\xEF\xBB\xBF" + std::string(reinterpret_cast<const char*>(u8"序号,网址")),
                                  ",http://k20-b.example/,<b>x</b>,k2,1,2,,k20-b.example,"},
                             Case{"out.jsonl", "{", "\"http://k20-b.example/\""}, Case{"out.xlsx", "PK", ""}}) {
        SCOPED_TRACE(test.out);
        // The same two keywords are harvested into a different output on each pass, with one page
        // each, and err is shown if the exit code is not 0.
        EXPECT_EQ(run({"--long-tail", path("k.txt"), "--pages", "1", "--out", path(test.out)}), 0) << err.str();
        const std::string written = read(test.out);
        EXPECT_EQ(written.substr(0, test.starts.size()), test.starts);
        EXPECT_NE(written.find(test.holds), std::string::npos) << written;
        // A successful run leaves no rows file beside the output.
        EXPECT_FALSE(exists((std::string(test.out) + ".part").c_str()));
    }
    // Two keywords with one page of two sites each give exactly four rows, in keyword order, each
    // ending in CRLF.
    EXPECT_EQ(read("out.txt"), "http://k10-a.example/\r\nhttp://k10-b.example/\r\nhttp://k20-a.example/\r\n"
                               "http://k20-b.example/\r\n");
    // The summary printed to out counts the four rows as new (新增 4), matching 2 keywords × 2
    // sites.
    EXPECT_NE(out.str().find(reinterpret_cast<const char*>(u8"新增 4")), std::string::npos) << out.str();
}

TEST_F(HarvestCommandTest, CheckAddsWhatEachHarvestedSiteIsToTheOutput) {
    test_support::FakeHttpServer site(
        [](const test_support::RecordedRequest&) { return Reply::text("<title>&lt;i&gt;home</title>"); }, 2);
    engine.serve([&](const std::string&, int) { return result_page({site.host_port(), "127.0.0.3:1"}); });
    write("k.txt", "k1\n");
    ASSERT_EQ(run({"--long-tail", path("k.txt"), "--pages", "1", "--check", "--out", path("out.csv")}), 0) << err.str();
    const std::string csv = read("out.csv");
    // With --check, the CSV header gains the engine, status, title, build program and registration
    // number columns.
    EXPECT_NE(csv.find(reinterpret_cast<const char*>(u8",引擎,状态,网站标题,建站程序,备案号\r\n")), std::string::npos) << csv;
    // The title's entities are decoded, so "&lt;i&gt;home" is written as "<i>home".
    EXPECT_NE(csv.find(",200,<i>home,,\r\n"), std::string::npos) << csv;
    // The refused address gets 拒绝连接 as its status and empty title, program and number fields.
    EXPECT_NE(csv.find(reinterpret_cast<const char*>(u8",拒绝连接,,,\r\n")), std::string::npos) << csv;
    // The site is fetched once for the check.
    EXPECT_EQ(site.request_count(), 1u);
}

TEST_F(HarvestCommandTest, BadUsageOrInputWritesNothingAndSaysWhatIsWrong) {
    write("k.txt", "k1\n");
    // A file of only blank and whitespace lines counts as having no keywords, so it fails like a
    // missing file.
    write("empty.txt", "\r\n  \r\n");
    struct Case {
        std::vector<std::string> arguments;
        const char* said;
    };
    const std::string k = path("k.txt"), o = path("o.txt");
    // Each case is wrong usage or input, and err must name the culprit. Examples: a missing --out
    // value, --pages given "x", 0 or no value, an unknown engine, the unsupported .doc extension,
    // and --keywords given together with --long-tail.
    for (const Case& test : {
             Case{{}, "--keywords"},
             Case{{"--long-tail", k}, "--out"},
             Case{{"--long-tail", k, "--out", o, "--bogus"}, "--bogus"},
             Case{{"--long-tail", path("missing.txt"), "--out", o}, "missing.txt"},
             Case{{"--long-tail", path("empty.txt"), "--out", o}, "empty.txt"},
             Case{{"--long-tail", k, "--out", o, "--pages", "x"}, "--pages"},
             Case{{"--long-tail", k, "--out", o, "--pages", "0"}, "--pages"},
             Case{{"--long-tail", k, "--out", o, "--engines", "google"}, "google"},
             Case{{"--long-tail", k, "--out", path("o.doc")}, "o.doc"},
             Case{{"--long-tail", k, "--out", o, "--pages"}, "--pages"},
             Case{{"--long-tail", k, "--keywords", k, "--out", o}, "--long-tail"},
         }) {
        // Every such case exits 2. It writes neither the output nor its rows file, and sends no
        // engine request, so the checks are made before harvesting starts.
        EXPECT_EQ(run(test.arguments), 2);
        EXPECT_NE(err.str().find(test.said), std::string::npos) << err.str();
        EXPECT_FALSE(exists("o.txt"));
        EXPECT_FALSE(exists("o.txt.part"));
        EXPECT_EQ(engine.server.request_count(), 0u);
    }
    // --help is not an error: it exits 0 and prints the usage, which lists --only-new, on out.
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_NE(out.str().find("--only-new"), std::string::npos);
}

TEST_F(HarvestCommandTest, AnOutputThatCannotBeWrittenEndsWithThree) {
    write("k.txt", "k1\n");
    // An output in a folder that does not exist ends with 3 before any engine request.
    EXPECT_EQ(run({"--long-tail", path("k.txt"), "--out", path("no-such-folder/o.txt")}), 3);
    EXPECT_EQ(engine.server.request_count(), 0u);
    // A log path that cannot be written also ends with 3.
    EXPECT_EQ(run({"--long-tail", path("k.txt"), "--out", path("o.txt"), "--log", path("no-such-folder/log")}), 3);
}

TEST_F(HarvestCommandTest, AStopEndsAtOnceWithTheRowsSoFarInTheOutput) {
    write("k.txt", "k1\nk2\nk3\n");
    row_pause = harvest::Millis(300); // 30 rows: 9 s unless stopped
    // The stop fires once the rows file exists and holds anything, which is after the first row.
    const int code = run({"--long-tail", path("k.txt"), "--pages", "5", "--out", path("o.txt"), "--log", path("log")},
                         [&] { return exists("o.txt.part") && !read("o.txt.part").empty(); });
    // A stopped run exits 130 and still moves its rows so far into o.txt.
    EXPECT_EQ(code, 130);
    const std::string written = read("o.txt");
    EXPECT_FALSE(written.empty());
    // A full run would make 3 keywords × 5 pages = 15 requests, so fewer shows the run ended
    // early.
    EXPECT_LT(engine.server.request_count(), 15u);
    EXPECT_FALSE(exists("o.txt.part"));
    // The log records the stop (已停止).
    EXPECT_NE(read("log").find(reinterpret_cast<const char*>(u8"已停止")), std::string::npos) << read("log");
}

TEST_F(HarvestCommandTest, AnEngineThatKeepsAskingForVerificationEndsWithFour) {
    engine.serve([](const std::string&, int) {
        return std::string(reinterpret_cast<const char*>(u8"<title>百度安全验证</title>"));
    });
    write("k.txt", "k1\nk2\nk3\nk4\nk5\nk6\n");
    // Every page is a verification page, so the run ends with exit code 4.
    EXPECT_EQ(run({"--long-tail", path("k.txt"), "--pages", "3", "--out", path("o.txt")}), 4);
    // The output is still written when the run ends blocked.
    EXPECT_TRUE(exists("o.txt"));
    // 6 keywords × 3 pages would be 18 requests, so fewer shows the block ended the run before all
    // keywords were tried.
    EXPECT_LT(engine.server.request_count(), 18u);
}

TEST_F(HarvestCommandTest, OnlyNewListsWhatEarlierRunsDidNotFindAndTwoEnginesBothList) {
    write("k.txt", "k1\n");
    // The first run lists k10-a and k10-b, which --only-new on the next run treats as already
    // harvested.
    EXPECT_EQ(run({"--long-tail", path("k.txt"), "--pages", "1", "--out", path("first.txt")}), 0);
    write("k.txt", "k1\nk2\n");
    EXPECT_EQ(run({"--long-tail", path("k.txt"), "--pages", "1", "--only-new", "--engines", "baidu,sogou", "--out",
                   path("second.txt")}),
              0)
        << err.str();
    // The engines go side by side: their rows come in either order. s.example is new to
    // this run, so each keyword lists it.
    QStringList listed = QString::fromStdString(read("second.txt")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    listed.sort();
    // k1's two baidu sites were listed by the first run and are left out. k2's two are new.
    // s.example comes once per keyword from sogou.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("http://k20-a.example/"), QStringLiteral("http://k20-b.example/"),
                                   QStringLiteral("http://s.example/"), QStringLiteral("http://s.example/")}));
    // The summary counts the two rows skipped as already harvested (已采过 2).
    EXPECT_NE(out.str().find(reinterpret_cast<const char*>(u8"已采过 2")), std::string::npos) << out.str();
}

TEST_F(HarvestCommandTest, MainKeywordsAreExpandedBeforeTheHarvest) {
    // The keyword file is GBK with CRLF, so the keyword reader must take it as GBK for 主词 to reach
    // the suggestion service as one keyword.
    write("k.txt", gbk(u8"主词\r\n"));
    EXPECT_EQ(run({"--keywords", path("k.txt"), "--pages", "1", "--out", path("o.txt")}), 0) << err.str();
    // One main keyword makes one suggestion request.
    EXPECT_EQ(suggestions.request_count(), 1u);
    // The two suggestions harvested, not the main keyword itself.
    EXPECT_EQ(read("o.txt"), "http://kone0-a.example/\r\nhttp://kone0-b.example/\r\nhttp://ktwo0-a.example/\r\n"
                             "http://ktwo0-b.example/\r\n");
}

} // namespace

// A page of a layout no engine profile knows: result blocks, each a heading link and a snippet.
std::string unknown_layout(const std::string& prefix) {
    // The nav links sit outside any result block. Each of the three items has a heading link to
    // prefix-a, -b or -c, an escaped title and a snippet.
    std::string page = "<html><body><div class=nav><a href=\"/\">Home</a><a href=\"/help\">Help</a></div>";
    for (const char* name : {"a", "b", "c"})
        page += "<div class=item><h2><a href=\"http://" + prefix + "-" + name + ".example/\">The page " + name +
                " &lt;b&gt;x&lt;/b&gt;</a></h2><p>What this page holds, told in a line as long as a snippet.</p></div>";
    return page + "</body></html>";
}

TEST_F(HarvestCommandTest, AnEngineTheUserAddedAndAnUnknownLayoutAreReadWithoutOne) {
    test_support::FakeHttpServer added{[](const test_support::RecordedRequest& request) {
        // Only a request for page 1 (p=1) gets the "added" sites; any other page number would list
        // "later" sites and fail the check below.
        return Reply::text(unknown_layout(request.target.find("p=1") != std::string::npos ? "added" : "later"));
    }};
    sogou.set_handler([](const test_support::RecordedRequest&) { return Reply::text(unknown_layout("sogou")); });
    write("自定义引擎.txt", "好搜 http://" + added.host_port() + "/s?q={keyword}&p={page}\n坏行 {keyword}\n");
    write("k.txt", "k1\n");
    // A bad line is bad input.
    EXPECT_EQ(run({"--long-tail", path("k.txt"), "--engines", "好搜", "--out", path("o.txt")}), 2);
    EXPECT_NE(err.str().find(reinterpret_cast<const char*>(u8"第 2 行")), std::string::npos) << err.str();
    EXPECT_FALSE(exists("o.txt"));
    // Its good lines were added all the same: the engine is there for the rest of the program.
    EXPECT_EQ(run({"--long-tail", path("k.txt"), "--pages", "1", "--engines", "好搜,sogou", "--out", path("o.txt")}),
              0)
        << err.str();
    QStringList listed = QString::fromStdString(read("o.txt")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    listed.sort();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("http://added-a.example/"), QStringLiteral("http://added-b.example/"),
                                   QStringLiteral("http://added-c.example/"), QStringLiteral("http://sogou-a.example/"),
                                   QStringLiteral("http://sogou-b.example/"), QStringLiteral("http://sogou-c.example/")}));
    ASSERT_EQ(added.request_count(), 1u);
    // The keyword k1 goes into the template with every byte percent-encoded, and --pages 1 fills
    // {page} with 1.
    EXPECT_EQ(added.requests()[0].target, "/s?q=%6B%31&p=1");
    // Only Sogou's page counts as a layout it did not recognise.
    EXPECT_NE(out.str().find(reinterpret_cast<const char*>(u8" · 通用 1")), std::string::npos) << out.str();
}
