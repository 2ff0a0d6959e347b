// The history across runs: what it keeps of rows, runs and paces, what it answers, and
// what it does with a file it cannot use.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "history/history_export.h"
#include "history_fixture.h"
#include "platform/file_io.h"
#include "support/file_size_limit.h"
#include "support/gbk_literal.h"
#include "support/process_kill.h"
#include "support/read_only_folder.h"
#include "text/code_page.h"

namespace {

using history_test::HistoryTest;
using history_test::row_of;
using namespace std::chrono_literals;
using test_support::gbk;

// Gathers every record the site walk hands out, in the walk's own order, which the tests below
// take to be address order. The callback returns true so the walk never stops early, and the
// walk's own result must be true as well.
std::vector<history::SiteRecord> sites_of(history::SiteHistory& history) {
    std::vector<history::SiteRecord> sites;
    EXPECT_TRUE(history.for_each_site([&](const history::SiteRecord& site) {
        sites.push_back(site);
        return true;
    }));
    return sites;
}

// Three meetings of one address fold into one record. Title, keyword, engine, page and rank stay
// those of the first row, even though the second brings "later title". first_seen is the earliest
// time given (1000), last_seen the latest (7000, from record_met_again), and times counts all
// three calls.
TEST_F(HistoryTest, KeepsEveryListedRowOnceWithItsFirstAndLastMeetingAndItsCount) {
    auto history = open();
    ASSERT_TRUE(history);
    results::ResultRow first = row_of("www.example.com.cn", gbk(u8"<b>标题</b>"));
    first.keyword = gbk(u8"长尾词");
    first.engine = gbk(u8"搜狗");
    history->record_row(first, 1000);
    results::ResultRow again = row_of("www.example.com.cn", "later title");
    history->record_row(again, 5000);
    history->record_met_again("http://www.example.com.cn/", 7000);
    history->record_row(row_of("b.example"), 2000);
    ASSERT_TRUE(history->flush());

    const auto sites = sites_of(*history);
    ASSERT_EQ(sites.size(), 2u);
    const history::SiteRecord& kept = sites[1]; // in address order: "http://b..." first
    EXPECT_EQ(kept.row.site_url, "http://www.example.com.cn/");
    EXPECT_EQ(kept.domain, "example.com.cn");
    // The row was given in the code page the gbk helper produces, and it comes back in that code
    // page here. The raw query below sees UTF-8, so the history converts in both directions.
    EXPECT_EQ(kept.row.title, gbk(u8"<b>标题</b>")); // the first meeting's, as it was
    EXPECT_EQ(kept.row.keyword, gbk(u8"长尾词"));
    EXPECT_EQ(kept.row.engine, gbk(u8"搜狗"));
    EXPECT_EQ(kept.row.page, 1);
    EXPECT_EQ(kept.row.rank, 2);
    EXPECT_EQ(kept.first_seen_ms, 1000);
    EXPECT_EQ(kept.last_seen_ms, 7000);
    EXPECT_EQ(kept.times, 3);
    // Texts are UTF-8 in the file, for any SQLite tool to read.
    EXPECT_EQ(query("SELECT title FROM sites WHERE site='http://www.example.com.cn/'"),
              reinterpret_cast<const char*>(u8"<b>标题</b>"));
}

// known_before is strict: a site first met at 1000 counts only for times after 1000. It compares
// addresses byte for byte, so a capital letter in the host makes another site.
TEST_F(HistoryTest, AnswersWhetherASiteWasFirstMetBeforeATime) {
    auto history = open();
    ASSERT_TRUE(history);
    history->record_row(row_of("a.example"), 1000);
    ASSERT_TRUE(history->flush());
    EXPECT_TRUE(history->known_before("http://a.example/", 1001));
    EXPECT_FALSE(history->known_before("http://a.example/", 1000)); // met by the run that asks
    EXPECT_FALSE(history->known_before("http://A.example/", 2000)); // byte for byte, as the list
    EXPECT_FALSE(history->known_before("http://b.example/", 2000));
}

TEST_F(HistoryTest, KeepsEachRunWithWhatItWasAskedAndItsCounts) {
    {
        auto history = open();
        ASSERT_TRUE(history);
        // begin_run returns the key that end_run uses to fill in the same run. The history is then
        // closed at the end of the scope without a flush, and the query still finds the run.
        const std::uint64_t key = history->begin_run(
            {.started_ms = 100, .keywords = gbk(u8"甲\r\n乙"), .pages = 3, .engines = gbk(u8"百度、搜狗")});
        history->end_run(key, {.started_ms = 100,
                               .ended_ms = 900,
                               .counts = {.keywords_done = 2,
                                          .pages = 6,
                                          .entries = 5,
                                          .blocked = 1,
                                          .rows = 40,
                                          .already_harvested = 7}});
    } // closing writes what is queued
    // All columns are joined with '|' so one string compares them at once. The text columns read
    // back as UTF-8, the line break between the two keywords included.
    EXPECT_EQ(query("SELECT started || '|' || ended || '|' || keywords || '|' || pages || '|' || engines || '|' || "
                    "keywords_done || '|' || pages_requested || '|' || entries || '|' || blocked || '|' || rows "
                    "|| '|' || already_harvested FROM runs"),
              reinterpret_cast<const char*>(u8"100|900|甲\r\n乙|3|百度、搜狗|2|6|5|1|40|7"));
}

// keep_pace keeps one pace per engine, and the later call wins (baidu 1500 then 2500 leaves 2500).
// The first history is closed before the second opens, so the paces read back come from the file.
TEST_F(HistoryTest, ThePaceOutlivesTheProgramAndClearingForgetsSitesAndRunsOnly) {
    {
        auto history = open();
        ASSERT_TRUE(history);
        history->keep_pace("baidu", 1500ms);
        history->keep_pace("sogou", 800ms);
        history->keep_pace("baidu", 2500ms);
        history->record_row(row_of("a.example"), 1);
        history->begin_run({.started_ms = 1});
    }
    auto history = open();
    ASSERT_TRUE(history);
    auto paces = history->learnt_paces();
    // learnt_paces promises no order, so the pairs are sorted before they are compared.
    std::sort(paces.begin(), paces.end());
    ASSERT_EQ(paces.size(), 2u);
    EXPECT_EQ(paces[0], std::make_pair(std::string("baidu"), std::chrono::milliseconds(2500)));
    EXPECT_EQ(paces[1], std::make_pair(std::string("sogou"), std::chrono::milliseconds(800)));

    // clear empties sites and runs, yet both paces are still there afterwards.
    ASSERT_TRUE(history->clear());
    EXPECT_TRUE(sites_of(*history).empty());
    EXPECT_FALSE(history->known_before("http://a.example/", 10));
    EXPECT_EQ(query("SELECT count(*) FROM runs"), "0");
    EXPECT_EQ(history->learnt_paces().size(), 2u);
}

// Whatever the program wrote, it leaves no log behind: the next program to open the file
// would read all of it again before its window shows. Two thousand rows end exactly on
// one of the writer's periodic checkpoints.
TEST_F(HistoryTest, TheProgramLeavesAnEmptyLogHoweverManyRowsItWrote) {
    // Each pass opens and closes its own history on the same folder, so the sites add up: 1 + 2000
    // + 4500 = 6501. The row count in each name keeps every address distinct across passes. 4500
    // passes checkpoints and ends between them.
    for (const int rows : {1, 2000, 4500}) {
        SCOPED_TRACE(rows);
        {
            auto history = open();
            ASSERT_TRUE(history);
            for (int i = 0; i < rows; ++i)
                history->record_row(row_of(std::to_string(rows) + "-" + std::to_string(i) + ".example"), i);
            ASSERT_TRUE(history->flush());
        }
        // The write-ahead log sits beside the file under its name plus "-wal". A missing log
        // counts as empty, and the error code is ignored because existence was checked first.
        std::filesystem::path log = file();
        log += "-wal";
        std::error_code ignored;
        EXPECT_EQ(std::filesystem::exists(log) ? std::filesystem::file_size(log, ignored) : 0u, 0u);
    }
    EXPECT_EQ(query("SELECT count(*) FROM sites"), "6501");
}

// The window and a command-line run write the same file at once.
TEST_F(HistoryTest, TwoWritersOfOneFileLoseNothing) {
    // Two separate histories on one folder, each fed 3000 distinct addresses from its own thread.
    // Both must flush before the count, which must reach 6000. integrity_check returns the single
    // row "ok" only when the file is sound.
    auto one = open();
    auto two = open();
    ASSERT_TRUE(one && two);
    std::jthread first([&] {
        for (int i = 0; i < 3000; ++i)
            one->record_row(row_of("one" + std::to_string(i) + ".example"), i);
    });
    std::jthread second([&] {
        for (int i = 0; i < 3000; ++i)
            two->record_row(row_of("two" + std::to_string(i) + ".example"), i);
    });
    first.join();
    second.join();
    EXPECT_TRUE(one->flush());
    EXPECT_TRUE(two->flush());
    EXPECT_EQ(query("SELECT count(*) FROM sites"), "6000");
    EXPECT_EQ(query("PRAGMA integrity_check"), "ok");
}

TEST_F(HistoryTest, AFileOfANewerProgramIsLeftAlone) {
    {
        auto history = open();
        ASSERT_TRUE(history);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(reinterpret_cast<const char*>(file().u8string().c_str()), &db), SQLITE_OK);
    // A raw connection raises user_version above any schema the program knows. This stands for a
    // file written by a later program.
    sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // Size and version are taken before the refused open. Both must be unchanged afterwards, so
    // the open neither migrated nor rewrote the file.
    const auto size = std::filesystem::file_size(file());

    history::OpenOutcome outcome{};
    std::string error;
    EXPECT_FALSE(history::SiteHistory::open(folder(), outcome, error));
    EXPECT_EQ(outcome, history::OpenOutcome::newer_version);
    EXPECT_EQ(query("PRAGMA user_version"), "99");
    EXPECT_EQ(std::filesystem::file_size(file()), size);
}

TEST_F(HistoryTest, AFileOfVersionOneStepsToTwoWithEveryRowAndKeepsEachSitesLastCheck) {
    {
        auto history = open();
        ASSERT_TRUE(history);
        history->record_row(row_of("kept.example"), 1000);
        ASSERT_TRUE(history->flush());
    }
    // The file as the first version left it: no table of checks.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(reinterpret_cast<const char*>(file().u8string().c_str()), &db), SQLITE_OK);
    // Dropping the checks table and setting version 1 brings the file back to the first layout.
    // The reopen must step it to 2 and keep the site row.
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE checks; PRAGMA user_version=1", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    auto history = open();
    ASSERT_TRUE(history);
    EXPECT_EQ(query("PRAGMA user_version"), "2");
    EXPECT_EQ(query("SELECT count(*) FROM sites WHERE site='http://kept.example/'"), "1");
    EXPECT_FALSE(history->last_check("http://a.example/"));

    history::CheckRecord check{.site = "http://a.example/", .status = "200", .status_code = 200,
                               .final_url = "https://a.example/", .title = "<b>标题</b>", .program = "WordPress",
                               .icp = "京ICP备12345678号", .police = "", .response_ms = 12, .checked_ms = 5000};
    // Two checks of one site leave a single row, holding the later one (checked_ms 6000).
    // last_check hands its texts back as they were given here.
    history->record_check(check);
    check.status = "超时";
    check.status_code = 0;
    check.checked_ms = 6000;
    history->record_check(check);
    history->record_row(row_of("a.example"), 7000);
    ASSERT_TRUE(history->flush());
    const auto last = history->last_check("http://a.example/");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->status, "超时");
    EXPECT_EQ(last->title, "<b>标题</b>");
    EXPECT_EQ(last->checked_ms, 6000);
    EXPECT_EQ(query("SELECT count(*) FROM checks"), "1");
    // Each site goes with its last check, if it has one, to the history's export.
    const auto sites = sites_of(*history);
    ASSERT_EQ(sites.size(), 2u);
    ASSERT_TRUE(sites[0].check);
    EXPECT_EQ(sites[0].check->status, gbk(u8"超时"));
    EXPECT_EQ(sites[0].check->title, gbk(u8"<b>标题</b>"));
    EXPECT_FALSE(sites[0].check->reachable);
    EXPECT_FALSE(sites[1].check);
    // clear drops checks along with sites and runs.
    ASSERT_TRUE(history->clear());
    EXPECT_FALSE(history->last_check("http://a.example/"));
}

// Sites and checks are read side by side in address order: a check of a site not kept
// (before, between and after the kept ones, or an address that only begins like one)
// pairs with no site, and bytes above 0x7F order after ASCII, as SQLite orders them.
TEST_F(HistoryTest, EachSiteGoesToTheExportWithItsOwnCheckOnly) {
    auto history = open();
    ASSERT_TRUE(history);
    const struct {
        const char* site;
        const char* check; // the check's status, or none
    } sites[] = {
        {"a.example", "A"},         {"a.example/x", nullptr}, {"b.example", nullptr},
        {"c.example", "C"},         {"e.example", nullptr},   {"中文.example", "Z"},
    };
    const char* const orphans[] = {"http://0.example/", "http://a.example/w", "http://d.example/", "http://~.example/",
                                   "http://中.example/"};
    const auto record_check = [&](const std::string& site, const char* status) {
        history::CheckRecord check;
        check.site = site;
        check.status = status;
        check.status_code = 200;
        check.checked_ms = 2000;
        history->record_check(check);
    };
    for (const auto& site : sites) {
        // record_row takes the address in the program's code page, while each check below gets the
        // UTF-8 address. The walk must still pair them.
        history->record_row(row_of(text::utf8_to_ansi(site.site)), 1000);
        if (site.check)
            record_check(std::string("http://") + site.site + "/", site.check);
    }
    for (const char* orphan : orphans)
        record_check(orphan, "orphan");
    ASSERT_TRUE(history->flush());

    const auto kept = sites_of(*history);
    // Orphan checks add no sites: only the six recorded rows come back.
    ASSERT_EQ(kept.size(), std::size(sites));
    for (std::size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(sites[i].site);
        EXPECT_EQ(kept[i].row.site_url, text::utf8_to_ansi(std::string("http://") + sites[i].site + "/"));
        if (sites[i].check) {
            ASSERT_TRUE(kept[i].check);
            EXPECT_EQ(kept[i].check->status, sites[i].check);
            EXPECT_TRUE(kept[i].check->reachable);
        } else {
            EXPECT_FALSE(kept[i].check);
        }
    }
}

TEST_F(HistoryTest, ADamagedFileIsMovedAsideAndANewOneBegun) {
    // 4096 copies of one byte carry no SQLite header, so the open reports damaged without changing
    // the file.
    std::ofstream(file(), std::ios::binary) << std::string(4096, '\x5A');
    history::OpenOutcome outcome{};
    std::string error;
    EXPECT_FALSE(history::SiteHistory::open(folder(), outcome, error));
    EXPECT_EQ(outcome, history::OpenOutcome::damaged);

    // move_aside_damaged returns the file's new name. The name carries the expected marker, and
    // the size check shows the bytes moved intact. After it, open begins a fresh file that takes
    // writes.
    const auto aside = history::SiteHistory::move_aside_damaged(folder());
    ASSERT_TRUE(aside);
    EXPECT_NE(aside->find(gbk(u8"采集历史.db.损坏-")), std::string::npos);
    EXPECT_EQ(std::filesystem::file_size(platform::native_file::fs_path(platform::to_native_path(*aside))), 4096u);
    auto history = open();
    ASSERT_TRUE(history);
    history->record_row(row_of("a.example"), 1);
    EXPECT_TRUE(history->flush());
}

TEST_F(HistoryTest, AFolderThatTakesNoFileGivesNoHistory) {
    const std::filesystem::path root(directory.path().toStdString());
    std::filesystem::create_directories(root / "ro");
    std::filesystem::create_directories(root / "rw");
    // The helper gives no answer when the system lets writes into the read-only folder; the test
    // is skipped then. Otherwise the answer is true only if open returns no object, reports failed
    // and fills in an error.
    const auto answer = test_support::check_with_read_only_folder(root, root / "ro", root / "rw", [&] {
        history::OpenOutcome outcome{};
        std::string error;
        const auto history =
            history::SiteHistory::open(platform::from_native_path((root / "ro").string()), outcome, error);
        return !history && outcome == history::OpenOutcome::failed && !error.empty();
    });
    if (!answer)
        GTEST_SKIP() << "the system does not enforce a read-only folder";
    EXPECT_TRUE(*answer);
}

TEST_F(HistoryTest, AFullDiskIsToldOnceAndTheProgramGoesOn) {
    if (!test_support::FileSizeLimit::available())
        GTEST_SKIP() << "no file size limit on this system";
    auto history = open();
    ASSERT_TRUE(history);
    std::atomic<int> told{0};
    history->on_problem([&](const std::string&) { ++told; });
    {
        // A 64 KiB cap on file size; three batches of 2000 rows with 40-byte titles grow past it.
        const test_support::FileSizeLimit limit(64 * 1024);
        for (int batch = 0; batch < 3; ++batch) {
            for (int i = 0; i < 2000; ++i)
                history->record_row(
                    row_of("site" + std::to_string(batch) + "-" + std::to_string(i) + ".example", std::string(40, 't')),
                    i);
            // Which batch is first to fail depends on page sizes, so these results are not
            // checked.
            history->flush();
        }
        // Later flushes keep failing, yet known_before still answers. The problem callback must
        // have been told just once for the many failures.
        EXPECT_FALSE(history->flush());
        EXPECT_FALSE(history->known_before("http://nothing.example/", 1)); // still answers
    }
    EXPECT_EQ(told.load(), 1);
    // The cap has been lifted by now. The failed writes must still have left a sound file.
    EXPECT_EQ(query("PRAGMA integrity_check"), "ok");
}

// A kill mid-run: every row queued a second before it is in the file, and the file is whole.
TEST_F(HistoryTest, AKillLeavesAWholeFileWithTheRowsListedBeforeIt) {
    // The threadsafe style re-runs the test binary, and the child starts this test from the top
    // with a fixture of its own. Its temporary folder would differ from the parent's, so the
    // folder travels in the variable that native_folder reads first.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child re-runs this test: it finds the folder through the environment.
    if (!std::getenv("SITEHARVEST_HISTORY_TEST_DIR"))
        qputenv("SITEHARVEST_HISTORY_TEST_DIR", directory.path().toUtf8());
    // The 500 kept rows have 1.5 s to reach the file. The 100000 later rows are meant to be in
    // flight when the kill comes, and only the count of kept rows is checked.
    EXPECT_EXIT(
        {
            history::OpenOutcome outcome{};
            std::string error;
            auto history = history::SiteHistory::open(folder(), outcome, error);
            for (int i = 0; i < 500; ++i)
                history->record_row(row_of("kept" + std::to_string(i) + ".example"), i);
            std::this_thread::sleep_for(1500ms);
            // Rows still being written when the kill comes.
            for (int i = 0; i < 100000; ++i)
                history->record_row(row_of("late" + std::to_string(i) + ".example"), i);
            std::this_thread::sleep_for(50ms);
            test_support::kill_this_process();
        },
        test_support::killed, "");
    // Removing the variable keeps later tests in this process on their own folders.
    qunsetenv("SITEHARVEST_HISTORY_TEST_DIR");
    EXPECT_EQ(query("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(query("SELECT count(*) FROM sites WHERE site LIKE 'http://kept%'"), "500");
    auto history = open();
    ASSERT_TRUE(history);
    // A fresh open must find the last kept row, first met at 499, as known before 500.
    EXPECT_TRUE(history->known_before("http://kept499.example/", 500));
}

// An export of many thousand sites, read on a thread of their own while the rows are
// written: every site once, in address order, and a cancel on the first progress report
// ends it with nothing under the target's name.
TEST_F(HistoryTest, TheExportWritesEverySiteInOrderAndACancelLeavesNoFile) {
    auto history = open();
    ASSERT_TRUE(history);
    constexpr int site_count = 10000;
    // Rows go in from 9999 down to 0, so the order in the export can only come from sorting by
    // address. Zero padding to five digits makes byte order match number order.
    for (int i = site_count - 1; i >= 0; --i) {
        char name[32];
        std::snprintf(name, sizeof name, "s%05d.example", i);
        history->record_row(row_of(name), 1000 + i);
    }
    ASSERT_TRUE(history->flush());
    const std::string target = folder() + "/" + gbk(u8"历史.csv");

    std::vector<std::size_t> reports;
    const auto outcome =
        history::export_history(*history, results::ExportFormat::csv_utf8, target, [&](std::size_t done) {
            reports.push_back(done);
            return true;
        });
    ASSERT_TRUE(outcome.written) << outcome.error;
    // Progress is reported at each 4096th site: 4096 and 8192. The next step, 12288, lies past the
    // 10000 sites, so there is no third report.
    EXPECT_EQ(reports, (std::vector<std::size_t>{4096, 8192}));
    const auto csv = platform::read_file(target);
    ASSERT_TRUE(csv);
    std::vector<std::string_view> lines;
    for (std::string_view rest = *csv; !rest.empty();) {
        const auto end = rest.find("\r\n");
        ASSERT_NE(end, std::string_view::npos);
        lines.push_back(rest.substr(0, end));
        rest.remove_prefix(end + 2);
    }
    // Every line ends in CRLF. The count is one header line plus one line per site.
    ASSERT_EQ(lines.size(), site_count + 1u);
    for (int i = 0; i < site_count; ++i) {
        char site[40];
        std::snprintf(site, sizeof site, ",http://s%05d.example/,", i);
        ASSERT_NE(lines[static_cast<std::size_t>(i) + 1].find(site), std::string_view::npos) << i;
    }

    // The target already holds "before". A callback that refuses the first report must leave it
    // unchanged, with cancelled set and written clear.
    ASSERT_TRUE(platform::write_file(target, "before"));
    const auto cancelled = history::export_history(*history, results::ExportFormat::csv_utf8, target,
                                                   [](std::size_t) { return false; });
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_FALSE(cancelled.written);
    EXPECT_EQ(platform::read_file(target), "before");
}

// The export's times: UTC to the second, whole seconds down, before 1970 as after.
TEST(HistoryExport, TimesAreUtcToTheSecond) {
    const struct {
        std::int64_t ms;
        const char* text;
    } cases[] = {
        {0, "1970-01-01 00:00:00"},
        {999, "1970-01-01 00:00:00"},
        {-1, "1969-12-31 23:59:59"},
        {951782400000, "2000-02-29 00:00:00"},
        {1798761599999, "2026-12-31 23:59:59"},
        {1797548287000, "2026-12-17 22:58:07"},
        {253402300799000, "9999-12-31 23:59:59"},
        {253402300800000, "10000-01-01 00:00:00"},
        {-62167219200000, "0000-01-01 00:00:00"},
        {-62167219201000, "-001-12-31 23:59:59"},
    };
    // The cases show whole seconds rounded down, toward earlier times, on both sides of 1970: -1
    // ms gives 23:59:59 of the day before, 999 ms gives 00:00:00. Years past 9999 print five
    // digits, and year -1 prints as "-001".
    for (const auto& c : cases)
        EXPECT_EQ(history::utc_text(c.ms), c.text) << c.ms;
}

} // namespace
