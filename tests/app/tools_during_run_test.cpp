// Deduplicate and Save used while a run is still alive.

#include <QAbstractButton>

#include <gtest/gtest.h>

#include <set>

#include "app/window/box_text.h"
#include "app/window/main_window.h"
#include "app/window/message_box.h"
#include "platform/file_io.h"
#include "support/gbk_literal.h"
#include "text/gbk.h"
#include "window_fixture.h"

using app_test::pump_until;
using app_test::result_page;
using test_support::gbk;

namespace {

class ToolsDuringRun : public app_test::WindowTest {
protected:
    ~ToolsDuringRun() override { app::message_box_seam::reset(); }
};

TEST_F(ToolsDuringRun, DeduplicateWhileRowsArriveAndSaveWhilePausedKeepEveryAddressOnce) {
    // Every keyword finds the shared site first, then one of its own.
    serve([](const std::string& word, int) { return result_page({"shared.example", "own" + word + ".example"}); });
    app::MainWindow& w = window();
    app::set_box_text(w.pages_box(), "1");
    app::set_box_text(w.long_tail_box(), "k1\r\nk2\r\nk3\r\nk4\r\n");
    click("按钮_搜索");

    // Deduplicate as rows come in: the harvest keeps appending behind it.
    ASSERT_TRUE(pump_until([&] { return w.results().row_count() >= 3; }));
    click("按钮1");
    ASSERT_TRUE(pump_until([&] { return w.results().row_count() >= 4; }));
    click("按钮1");
    click("按钮_暂停");
    click("按钮1");

    std::vector<std::string> listed;
    for (int i = 0; i < w.results().row_count(); ++i)
        listed.push_back(w.results().row(i).site_url);
    const std::set<std::string> unique(listed.begin(), listed.end());
    EXPECT_EQ(unique.size(), listed.size());
    EXPECT_TRUE(unique.contains("http://shared.example/"));

    // Save while the paused run still requests pages.
    app::message_box_seam::set_next_answer(app::MessageAnswer::ok);
    click("按钮_保存");
    std::string expected;
    for (const std::string& site : listed)
        expected += site + "\r\n";
    const std::string name =
        directory.path().toStdString() + "/" + gbk(u8"搜索结果") + std::to_string(listed.size() + 1) + ".txt";
    EXPECT_EQ(platform::read_file(name).value_or("missing"), expected);
    EXPECT_EQ(w.results().row_count(), 0);
    ASSERT_TRUE(runs_ended(w));
    EXPECT_EQ(w.results().row_count(), 0); // paused: nothing was added after the save
}

} // namespace
