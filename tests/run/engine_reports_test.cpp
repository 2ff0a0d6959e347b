// The report of a run on several engines: their sum, each engine's share, and their
// problems merged newest first under the engine's name.

#include "run/engine_reports.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// Engine a has finished all 3 keywords and engine b only 1 of them, so the sum counts a keyword
// done only when both have done it, and reports 1.
TEST(EngineReports, TheRunShowsTheSumAndEachEnginesShare) {
    using std::chrono::system_clock;
    const auto now = system_clock::now();
    harvest::RunReport a;
    a.serial = 7;
    a.keywords_total = 3;
    a.keywords_done = 3;
    a.pages = 4;
    a.entries = 3;
    a.blocked = 1;
    a.rows = 5;
    a.interval_seconds = 2;
    a.finished = true;
    // The problems are 1 s and 9 s old, so b's problem, 5 s old, lands between them once the lists
    // are merged.
    a.problems = {{now - std::chrono::seconds(1), "k", 2, "A1", "u"},
                  {now - std::chrono::seconds(9), "k", 1, "A2", "u"}};
    harvest::RunReport b;
    b.serial = 8;
    b.keywords_total = 3;
    b.keywords_done = 1;
    b.pages = 2;
    b.failed = 2;
    b.wait_seconds = 30;
    b.problems = {{now - std::chrono::seconds(5), "k", 1, "B1", "u"}};

    // Worked sum: pages 4 + 2 = 6 and failed 0 + 2 = 2. wait_seconds 30 comes only from b and
    // interval_seconds 2 only from a. The serial is b's 8.
    const harvest::RunReport sum = run::EngineReports::combined({"one", "two"}, {a, b});
    EXPECT_EQ(sum.serial, 8);
    EXPECT_EQ(sum.keywords_total, 3);
    EXPECT_EQ(sum.keywords_done, 1); // done once every engine has done it
    EXPECT_EQ(sum.pages, 6);
    EXPECT_EQ(sum.entries, 3);
    EXPECT_EQ(sum.blocked, 1);
    EXPECT_EQ(sum.failed, 2);
    EXPECT_EQ(sum.rows, 5);
    EXPECT_EQ(sum.wait_seconds, 30);
    EXPECT_EQ(sum.interval_seconds, 2);
    // a finished but b did not, so the combined run has not finished.
    EXPECT_FALSE(sum.finished);
    ASSERT_EQ(sum.problems.size(), 3u);
    EXPECT_EQ(sum.problems[0].reason, "one A1");
    EXPECT_EQ(sum.problems[1].reason, "two B1");
    EXPECT_EQ(sum.problems[2].reason, "one A2");
    ASSERT_EQ(sum.engines.size(), 2u);
    EXPECT_EQ(sum.engines[1].name, "two");
    EXPECT_EQ(sum.engines[1].wait_seconds, 30);
    EXPECT_EQ(sum.engines[0].keywords_done, 3);
}

} // namespace
