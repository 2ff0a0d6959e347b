// What closing the window does with its rows and runs, decided without a window.

#include "run/close_decision.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "controller_fixture.h"

namespace {

using run::CloseAnswer;
using run_test::pump_until;

class CloseDecisionTest : public run_test::ControllerTest {};

TEST_F(CloseDecisionTest, EachAnswerSavesDiscardsOrKeepsTheWindowAndItsRuns) {
    struct Case {
        const char* name;
        int rows;
        std::optional<CloseAnswer> answer; // nothing is asked without rows
        bool save_writes;
        bool closes;
        int saves;
        int rows_after;
    };
    const Case cases[] = {
        {"an empty list closes at once", 0, std::nullopt, true, true, 0, 0},
        {"yes saves and closes", 3, CloseAnswer::yes, true, true, 1, 3},
        {"yes whose save fails keeps the window", 3, CloseAnswer::yes, false, false, 1, 3},
        {"no discards the rows and closes", 3, CloseAnswer::no, true, true, 0, 0},
        {"cancel keeps the window", 3, CloseAnswer::cancel, true, false, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A run that would wait ten minutes after its keyword: alive until it is ended.
        run::RunController& runs = make({harvest::Millis(0), harvest::Millis(600000)});
        run_test::Rows list;
        for (int i = 0; i < c.rows; ++i)
            list.append_row({std::to_string(i), "http://s" + std::to_string(i) + ".example/", "T"});
        search(runs, "k", "0");
        ASSERT_EQ(runs.live_runs(), 1);

        run::CloseDecision decision(list, runs);
        EXPECT_EQ(decision.question(), c.rows == 0 ? std::nullopt : std::optional<int>(c.rows));
        int saves = 0;
        EXPECT_EQ(decision.decide(c.answer,
                                  [&] {
                                      ++saves;
                                      return c.save_writes;
                                  }),
                  c.closes);
        EXPECT_EQ(saves, c.saves);
        EXPECT_EQ(list.row_count(), c.rows_after);
        if (c.closes) {
            // Ended, not waited for: the run's thread goes by itself.
            EXPECT_TRUE(pump_until([&] { return runs.live_runs() == 0; }, std::chrono::seconds(5)));
        } else {
            EXPECT_FALSE(pump_until([&] { return runs.live_runs() == 0; }, std::chrono::milliseconds(200)));
            runs.end_runs();
        }
    }
}

// A row already on its way to the list when No is answered is not listed after the
// discard: the journal would otherwise keep a row the user threw away.
TEST_F(CloseDecisionTest, ARowOnItsWayWhenTheWindowClosesIsNotListed) {
    serve([](const std::string&, int) { return run_test::result_page({"first.example", "late.example"}); });
    run::RunController& runs = make({harvest::Millis(200), harvest::Millis(0)});
    run::CloseDecision decision(rows(), runs);
    bool decided = false;
    QObject::connect(&runs, &run::RunController::report_changed, [&](const harvest::RunReport& report) {
        if (report.rows != 1 || decided)
            return;
        decided = true;
        // A long handler: the run's pause after the first row ends meanwhile, and its
        // second row waits for this thread. The window is closed at the handler's end.
        QTimer::singleShot(0, &runs, [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            EXPECT_TRUE(decision.decide(CloseAnswer::no, [] { return true; }));
        });
    });
    search(runs, "k", "1");
    ASSERT_TRUE(runs_ended(runs));
    EXPECT_TRUE(decided);
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(runs.result_count(), "1");
}

} // namespace
