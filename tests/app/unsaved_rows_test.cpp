/*
 * Tests the journal of unsaved rows. UnsavedRows watches a window's result list and mirrors it to
 * a journal file in the program folder, so a window later opened on that folder gets the rows
 * back. The fixture pairs each window it opens with an UnsavedRows, and open_window sets the
 * folder that journal() reads from. Tests call finish() and then compare the journal's bytes with
 * results::journal_text of the list. Death tests re-run the test in a child process that finds the
 * shared folder through an environment variable.
 */
#include "app/result_list/unsaved_rows.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "app/result_list/result_tools.h"
#include "app/window/box_text.h"
#include "app/window/message_box.h"
#include "platform/file_io.h"
#include "results/journal_format.h"
#include "support/gbk_literal.h"
#include "support/process_kill.h"
#include "window_fixture.h"

namespace {

using app_test::pump_until;
using app_test::result_page;
using results::ResultRow;
using test_support::gbk;

// Rows as bytes, field by field with lengths, written without the journal's own code so
// that a round trip through it is compared with something independent.
std::string dump(const std::vector<ResultRow>& rows) {
    // Length-prefixes each field, so "abc" becomes "3:abc;". A tab, backslash or newline inside a
    // title therefore cannot move a field boundary.
    std::string out;
    const auto field = [&out](const std::string& text) { out += std::to_string(text.size()) + ":" + text + ";"; };
    for (const ResultRow& r : rows) {
        for (const std::string* text : {&r.index_text, &r.site_url, &r.title, &r.keyword, &r.full_url})
            field(*text);
        // page, rank and rule are joined as one field, for example "1,3," followed by the rule's
        // value.
        field(std::to_string(r.page) + "," + std::to_string(r.rank) + "," + std::to_string(r.rule));
        out += "\n";
    }
    return out;
}

ResultRow row(int index, const std::string& site) {
    return {std::to_string(index),
            "http://" + site + "/",
            "T" + std::to_string(index),
            "k",
            1,
            index + 1,
            results::RULE_ENTRY_PATTERN,
            ""};
}

// Windows opened here are owned by this fixture, not by WindowTest, so each can have its own
// program folder.
class UnsavedRowsTest : public app_test::WindowTest {
protected:
    // Waits for this fixture's own windows to finish their runs before their server and folder are
    // destroyed. The base class only waits for its own windows.
    ~UnsavedRowsTest() override {
        for (auto& w : own_windows_)
            EXPECT_TRUE(runs_ended(*w)) << "a run did not end";
    }

    // The program folder shared with a child process, when one runs this test.
    std::string folder() {
        // Set only in a death test's child, or in the parent while that child runs, so both
        // processes use one folder.
        if (const char* shared = std::getenv("SITEHARVEST_JOURNAL_TEST_DIR"))
            return shared;
        return directory.path().toStdString();
    }
    std::string journal() const { return app::journal_path(program_dir_); }
    std::optional<std::string> journal_bytes() const { return platform::read_file(journal()); }

    app::MainWindow& open_window(const std::string& program_dir) {
        // program_dir_ is set first so journal() names this window's folder.
        program_dir_ = program_dir;
        app::AppConfig c = config();
        c.run.program_dir = program_dir;
        c.run.settings = {harvest::Millis(2), harvest::Millis(20)};
        own_windows_.push_back(std::make_unique<app::MainWindow>(c));
        // The UnsavedRows is made after the window, over that window's list and folder. On a
        // folder that already holds a journal, the list comes back filled.
        unsaved_.push_back(std::make_unique<app::UnsavedRows>(own_windows_.back()->results(), program_dir));
        return *own_windows_.back();
    }
    void start(app::MainWindow& w, const std::string& long_tail, const char* page_count) {
        app::set_box_text(w.long_tail_box(), long_tail);
        w.pages_box().setText(QString::fromUtf8(page_count));
        w.search_button().click();
    }
    bool ended(app::MainWindow& w) { return runs_ended(w); }

    std::string program_dir_;
    std::vector<std::unique_ptr<app::MainWindow>> own_windows_;
    std::vector<std::unique_ptr<app::UnsavedRows>> unsaved_;
};

TEST_F(UnsavedRowsTest, RowsOfAKilledProcessComeBackByteForByte) {
    // The threadsafe style re-executes the test binary for the child, so the child has to find the
    // folder through the environment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child re-runs this test: it finds the folder through the environment.
    if (!std::getenv("SITEHARVEST_JOURNAL_TEST_DIR"))
        qputenv("SITEHARVEST_JOURNAL_TEST_DIR", directory.path().toUtf8());
    const std::string dir = folder();
    const std::string listed = dir + "/listed";
    // In the child: 2 keywords times 2 pages times 2 sites gives 8 rows. Once the journal matches
    // them, the child writes an independent dump and kills itself, so the parent compares against
    // exactly what the journal held at the kill.
    EXPECT_EXIT(
        {
            app_test::end_child_if_hung();
            // Titles with the bytes the journal must escape, a GBK title, and rich text.
            serve([](const std::string& word, int offset) {
                return result_page(
                    {word + std::to_string(offset) + "a.example", word + std::to_string(offset) + "b.example"},
                    offset == 0 ? "tab\there \\ back<b>x</b>" : "标题");
            });
            app::MainWindow& w = open_window(dir);
            start(w, "k1\r\nk2", "2");
            pump_until([&] { return w.results().row_count() == 8; });
            // Listed rows reach the disk shortly after, without anything else happening.
            pump_until([&] { return journal_bytes() == results::journal_text(w.results().rows()); });
            platform::write_file(listed, dump(w.results().rows()));
            test_support::kill_this_process();
        },
        test_support::killed, "");
    // Unset so the rest of this process no longer behaves like the child.
    qunsetenv("SITEHARVEST_JOURNAL_TEST_DIR");

    const auto expected = platform::read_file(listed);
    ASSERT_TRUE(expected);
    // A new window on the same folder restores the 8 rows, and their dump must match byte for
    // byte.
    app::MainWindow& again = open_window(dir);
    ASSERT_EQ(again.results().row_count(), 8);
    EXPECT_EQ(dump(again.results().rows()), *expected);
    EXPECT_EQ(again.results().row(0).index_text, "0");
    // Restoring is not harvesting: the count, the saved text and the status stay as at start.
    EXPECT_EQ(again.runs().result_count(), "");
    EXPECT_EQ(again.state().saved_text, "");
    EXPECT_EQ(again.status_label().text(), QString());
}

TEST_F(UnsavedRowsTest, TornLastLineGivesBackTheWholeOnesAndIsCutAway) {
    const std::vector<ResultRow> whole = {row(0, "a.example"), row(1, "b.example")};
    // One row's journal line is cut by 3 bytes and placed after two whole lines, as a write cut
    // short would leave it.
    const std::string torn = results::journal_line(row(2, "c.example"));
    program_dir_ = folder();
    platform::write_file(journal(), results::journal_text(whole) + torn.substr(0, torn.size() - 3));
    app::MainWindow& w = open_window(folder());
    // Only the two whole rows come back. The torn fragment becomes no row.
    EXPECT_EQ(w.results().rows(), whole);
    w.results().append_row(row(2, "d.example"));
    unsaved_.back()->finish();
    // After a new row and finish(), the journal equals the list's text, so the torn bytes are gone
    // and not left ahead of the new line.
    EXPECT_EQ(journal_bytes(), results::journal_text(w.results().rows()));
}

TEST_F(UnsavedRowsTest, JournalFollowsEveryChangeOfTheList) {
    app::MainWindow& w = open_window(folder());
    app::ResultListModel& list = w.results();
    app::UnsavedRows& unsaved = *unsaved_.back();
    // finish() runs before each comparison. "none" stands for a missing file, so a missing journal
    // never matches.
    const auto journal_matches = [&] {
        unsaved.finish();
        return journal_bytes().value_or("none") == results::journal_text(list.rows());
    };
    // Five rows with a and b repeated, so deduplicating leaves 3.
    for (const char* site : {"a.example", "b.example", "a.example", "c.example", "b.example"})
        list.append_row(row(list.row_count(), site));
    EXPECT_TRUE(journal_matches());
    app::deduplicate_results(list);
    ASSERT_EQ(list.row_count(), 3);
    EXPECT_TRUE(journal_matches());
    // Keeps rows 0 and 2, which exercises removal from the middle.
    list.keep_rows({true, false, true}); // scattered removal
    EXPECT_TRUE(journal_matches());
    app::message_box_seam::reset();
    app::message_box_seam::set_next_answer(app::MessageAnswer::ok);
    // A row listed while the save's message is open stays, and stays in the journal.
    app::message_box_seam::set_while_open([&](const app::ShownMessage&) { list.append_row(row(9, "late.example")); });
    EXPECT_TRUE(app::save_results(list, w.state().saved_text, w.state().results_files, folder(), &w));
    app::message_box_seam::reset();
    ASSERT_EQ(list.row_count(), 1);
    EXPECT_TRUE(journal_matches());
    list.clear();
    EXPECT_TRUE(journal_matches());
    // After clear the journal file still exists but is empty, which is "" rather than a missing
    // file.
    EXPECT_EQ(journal_bytes(), "");
}

TEST_F(UnsavedRowsTest, ASecondProcessOfTheFolderLeavesTheJournalAlone) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (!std::getenv("SITEHARVEST_JOURNAL_TEST_DIR"))
        qputenv("SITEHARVEST_JOURNAL_TEST_DIR", directory.path().toUtf8());
    const std::string dir = folder();
    // This process keeps the journal, with a row in it; the child is the second instance.
    app::MainWindow& first = open_window(dir);
    // protects_rows is true only in the process that holds the journal. When this test runs as the
    // child, the parent already holds it, so the append is skipped there.
    const bool in_parent = unsaved_.back()->protects_rows();
    if (in_parent) {
        first.results().append_row(row(0, "first.example"));
        unsaved_.back()->finish();
    }
    // The journal the first process wrote for its single row.
    const std::string kept = results::journal_text({row(0, "first.example")});
    // The child opens a second window on the same folder, must be warned with the journal's file
    // name, and adds a row. It exits 0 only if it does not protect rows, was told, still lists its
    // row, and left the journal unchanged.
    EXPECT_EXIT(
        {
            app::message_box_seam::reset();
            app::message_box_seam::set_next_answer(app::MessageAnswer::ok);
            app::MainWindow& second = open_window(dir);
            app::warn_if_rows_unprotected(*unsaved_.back(), &second);
            const bool told = app::message_box_seam::shown_count() == 1 &&
                              app::message_box_seam::last_shown().text.contains(QStringLiteral("未保存的网址.txt"));
            second.results().append_row(row(0, "second.example"));
            unsaved_.back()->finish();
            const bool untouched = second.results().row_count() == 1 && journal_bytes() == kept;
            std::exit(!unsaved_.back()->protects_rows() && told && untouched ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    qunsetenv("SITEHARVEST_JOURNAL_TEST_DIR");
    // Back in the parent, the journal still holds only the first process's row.
    EXPECT_EQ(journal_bytes(), kept);
    // The first process is not told anything.
    app::message_box_seam::reset();
    // The process holding the journal gets no warning.
    app::warn_if_rows_unprotected(*unsaved_.front(), &first);
    EXPECT_EQ(app::message_box_seam::shown_count(), 0);
}

TEST_F(UnsavedRowsTest, AFolderThatCannotHoldTheJournalNeverStopsHarvesting) {
    // Even root cannot make files under a regular file.
    QFile(directory.filePath(QStringLiteral("file"))).open(QIODevice::WriteOnly);
    serve(
        [](const std::string& word, int offset) { return result_page({word + std::to_string(offset) + ".example"}); });
    // The folder path runs through a regular file, so the journal can never be created.
    app::MainWindow& w = open_window(directory.filePath(QStringLiteral("file/folder")).toStdString());
    EXPECT_TRUE(unsaved_.back()->protects_rows()) << "no other process is named";
    // 3 keywords times 2 pages times 1 site gives the 6 rows waited for below, which shows
    // harvesting goes on without the journal.
    start(w, "k1\r\nk2\r\nk3", "2");
    EXPECT_TRUE(pump_until([&] { return w.results().row_count() == 6; }));
    unsaved_.back()->finish();
    EXPECT_TRUE(ended(w));
}

} // namespace
