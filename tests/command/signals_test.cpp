// The harvest command as a process of its own, ended from outside mid-run: SIGINT and
// SIGTERM write the rows listed so far to the output and exit with 130; a kill leaves
// them in the rows file beside the output.


#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "support/child_process.h"
#include "support/fake_engine.h"
#include "support/result_pages.h"
#include "support/test_folder.h"

namespace {

using test_support::ChildProcess;

class HarvestSignalsTest : public testing::Test {
protected:
    HarvestSignalsTest() {
        engine.serve([](const std::string& word, int offset) {
            return test_support::result_page({test_support::decoded_keyword(word) + std::to_string(offset) + "-a.example"});
        });
        EXPECT_TRUE(folder.write("k.txt", "k1\nk2\nk3\nk4\nk5\nk6\nk7\nk8\nk9\n"));
    }
    std::string path(const char* name) const { return folder.path(name); }
    std::string read(const char* name) const { return folder.read(name); }
    long lines_in(const char* name) const { return folder.lines_in(name); }
    // Starts a run of 9 keywords of 10 pages, each row followed by the usual second's
    // pause, and waits until two rows are in the rows file.
    std::unique_ptr<ChildProcess> start() {
        auto child = std::make_unique<ChildProcess>(SITEHARVEST_HARVEST_PROBE,
                                                    std::vector<std::string>{engine.server.host_port(),
                                                                             folder.path(), "--long-tail",
                                                                             path("k.txt"), "--out", path("o.txt")},
                                                    path("console"));
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (lines_in("o.txt.part") < 2 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return child;
    }

    test_support::FakeEngine engine;
    test_support::TestFolder folder;
};

TEST_F(HarvestSignalsTest, InterruptAndTerminateWriteTheRowsSoFar) {
    if (!ChildProcess::available())
        GTEST_SKIP() << "no signal to send to one process on this system";
    for (const ChildProcess::Stop stop : {ChildProcess::Stop::interrupt, ChildProcess::Stop::terminate}) {
        const auto child = start();
        const std::string listed = read("o.txt.part");
        ASSERT_GE(std::count(listed.begin(), listed.end(), '\n'), 2) << read("console");
        child->send(stop);
        EXPECT_EQ(child->wait(10), 130) << read("console");
        const std::string written = read("o.txt");
        EXPECT_GE(std::count(written.begin(), written.end(), '\n'), 2) << written;
        EXPECT_EQ(written.substr(0, 23), "http://k10-a.example/\r\n");
        EXPECT_FALSE(folder.exists("o.txt.part"));
    }
}

TEST_F(HarvestSignalsTest, AKillLeavesTheListedRowsBesideTheOutput) {
    if (!ChildProcess::available())
        GTEST_SKIP() << "no signal to send to one process on this system";
    const auto child = start();
    child->send(ChildProcess::Stop::kill);
    EXPECT_EQ(child->wait(10), -9);
    const std::string kept = read("o.txt.part");
    EXPECT_GE(std::count(kept.begin(), kept.end(), '\n'), 2);
    EXPECT_EQ(kept.substr(0, kept.find('\t', kept.find('\t') + 1)), "0\thttp://k10-a.example/");
    EXPECT_NE(read("console").find("o.txt.part"), std::string::npos); // the log names the file
    EXPECT_FALSE(folder.exists("o.txt"));
}

// The program itself, without a display: what it says and gives back for bad usage and
// --help, before any request.
TEST_F(HarvestSignalsTest, TheProgramItselfAnswersBadUsageAndHelp) {
    if (!ChildProcess::available())
        GTEST_SKIP() << "no child processes on this system";
    struct Case {
        std::vector<std::string> arguments;
        int code;
        const char* said;
    };
    for (const Case& test :
         {Case{{"harvest"}, 2, "--keywords"},
          Case{{"harvest", "--long-tail", path("k.txt"), "--engines", "nope", "--out", path("o.txt")}, 2, "nope"},
          Case{{"harvest", "--help"}, 0, "--only-new"},
          Case{{"check"}, 2, "--in"},
          Case{{"check", "--help"}, 0, "--concurrency"},
          // The window's program itself: a mistake is told without a window or a display.
          Case{{"--bogus"}, 2, "--bogus"},
          Case{{"foo"}, 2, "foo"}}) {
        ChildProcess program(SITEHARVEST_PROGRAM, test.arguments, path("console"));
        EXPECT_EQ(program.wait(20), test.code);
        EXPECT_NE(read("console").find(test.said), std::string::npos) << read("console");
    }
    EXPECT_FALSE(folder.exists("o.txt.part"));
    EXPECT_EQ(engine.server.request_count(), 0u);
}

} // namespace
