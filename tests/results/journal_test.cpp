/*
 * Tests the journal's line format and the UnsavedJournal writer. The format tests write rows with
 * journal_text and read them back with read_journal. They also check that a cut or damaged line
 * loses only itself and clears `whole`. The writer tests use MemoryDisk, an in-memory pair of
 * append and rewrite callbacks that can be told to fail, to check batching, a replace followed by
 * appends, retries after failed writes, and that flush and destruction return on a failing disk.
 * The last test writes a real file under a non-ASCII name.
 */
#include "results/journal_format.h"
#include "results/unsaved_journal.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "support/gbk_literal.h"

namespace {

using results::ResultRow;
using test_support::gbk;

// Every row built here shares the same fields after the title, so the cases differ only in index,
// address and title.
ResultRow row(std::string index, std::string url, std::string title) {
    return {
        std::move(index),       std::move(url), std::move(title), gbk(u8"关键词"), 2, 7, results::RULE_ENTRY_PATTERN,
        "http://full.example/a"};
}

TEST(JournalFormat, EveryFieldAndAnyBytesComeBack) {
    // Bytes 1 through 255, which is 255 bytes; the zero byte is covered separately by row "6",
    // whose address starts with a NUL.
    std::string every_byte;
    for (int b = 1; b < 256; ++b)
        every_byte += static_cast<char>(b);
    const std::vector<ResultRow> rows = {
        row("0", "http://a.example/", gbk(u8"标题")),
        row("1", "http://b.example/", "tab\there\r\nCR LF \\ back\\slash \\t not a tab"),
        row("2", "http://c.example/", std::string("\x95\x5c\x5c\xd5\x5c", 5)), // GBK trail bytes 0x5C
        row("3", "http://d.example/", "<b>x</b>"),
        {"", "", "", "", 0, 0, 0, ""},
        {"5", "http://e.example/", every_byte, every_byte, -3, 2147483647, results::RULE_TODAYS_LAYOUT, every_byte},
        {"6", std::string("\0nul", 4), "", "", 1, 1, 12, ""},
        {"7", "http://f.example/", "t", "k", 1, 1, -3, "", gbk(u8"搜狗\t")},
    };
    // `whole` is expected true only because every line written here parses back.
    const results::JournalContents read = results::read_journal(results::journal_text(rows));
    EXPECT_TRUE(read.whole);
    EXPECT_EQ(read.rows, rows);
    // One line per row, whatever the texts hold.
    const std::string written = results::journal_text(rows);
    // One LF per row proves that tabs, CR, LF and backslashes inside the texts are escaped rather
    // than written raw.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), static_cast<long>(rows.size()));
    // A row of the default engine is written as rows always were: eight fields.
    const std::string line = results::journal_line(rows[0]);
    // rows[0] gives no ninth value, so seven tabs separate its eight fields; row "7" gives a ninth
    // value.
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 7);
}

TEST(JournalFormat, TornAndDamagedLinesLoseOnlyThemselves) {
    const std::vector<ResultRow> rows = {row("0", "http://a.example/", "A"), row("1", "http://b.example/", "B")};
    const std::string good = results::journal_text(rows);
    const std::string third = results::journal_line(row("2", "http://c.example/", "C"));
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<ResultRow> expected;
        bool whole;
    };
    // Each damaged input still yields both good rows with `whole` false. An empty input is whole
    // with no rows. Both cut cases show that a last line lacking its LF is dropped. A nine-field
    // line whose last two fields are empty counts as damaged.
    const Case cases[] = {
        {"empty", "", {}, true},
        {"whole", good, rows, true},
        {"cut inside the last line", good + third.substr(0, 12), rows, false},
        {"cut just before its LF", good + third.substr(0, third.size() - 1), rows, false},
        {"damaged line in the middle",
         results::journal_text({rows[0]}) + "garbage\n" + results::journal_text({rows[1]}), rows, false},
        {"bad escape",
         results::journal_text({rows[0]}) + "0\tx\\q\ty\tk\t1\t1\t-1\t\n" + results::journal_text({rows[1]}), rows,
         false},
        {"bad number",
         results::journal_text({rows[0]}) + "0\tx\ty\tk\t1x\t1\t-1\t\n" + results::journal_text({rows[1]}), rows,
         false},
        {"a field too many",
         results::journal_text({rows[0]}) + "0\tx\ty\tk\t1\t1\t-1\t\t\n" + results::journal_text({rows[1]}), rows,
         false},
        {"two fields too many",
         results::journal_text({rows[0]}) + "0\tx\ty\tk\t1\t1\t-1\t\te\tf\n" + results::journal_text({rows[1]}), rows,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const results::JournalContents read = results::read_journal(c.bytes);
        EXPECT_EQ(read.rows, c.expected);
        EXPECT_EQ(read.whole, c.whole);
    }
}

// A disk in memory that fails while told to, and counts its synced writes.
struct MemoryDisk {
    std::mutex mutex;
    std::string content;
    // Atomics and the mutex let the test read and toggle this state while the journal's callbacks
    // run.
    std::atomic<bool> failing{false};
    std::atomic<int> writes{0};

    // The first callback appends and the second overwrites; the path argument is ignored. `writes`
    // is counted before the failure check, so failed attempts count too.
    results::JournalDisk disk() {
        return {[this](std::string_view, std::string_view bytes) {
                    ++writes;
                    if (failing)
                        return false;
                    std::lock_guard lock(mutex);
                    content += bytes;
                    return true;
                },
                [this](std::string_view, std::string_view bytes) {
                    ++writes;
                    if (failing)
                        return false;
                    std::lock_guard lock(mutex);
                    content = bytes;
                    return true;
                }};
    }
    std::string bytes() {
        std::lock_guard lock(mutex);
        return content;
    }
};

TEST(UnsavedJournal, RowsAreBatchedAndFollowReplacements) {
    MemoryDisk disk;
    // With a 200 ms interval, 500 appends must reach the disk in fewer than ten writes after
    // flush.
    results::UnsavedJournal journal("j", std::chrono::milliseconds(200), disk.disk());
    std::vector<ResultRow> rows;
    for (int i = 0; i < 500; ++i) {
        rows.push_back(row(std::to_string(i), "http://s" + std::to_string(i) + ".example/", "T"));
        journal.append(rows.back());
    }
    journal.flush();
    EXPECT_EQ(disk.bytes(), results::journal_text(rows));
    EXPECT_LT(disk.writes.load(), 10) << "one synced write per batch, not per row";

    // After the replace, the disk must hold the ten kept rows plus the late one. So the rewrite
    // lands before the append that followed it.
    rows.erase(rows.begin(), rows.begin() + 490); // a Save
    journal.replace(rows);
    rows.push_back(row("500", "http://late.example/", "L"));
    journal.append(rows.back());
    journal.flush();
    EXPECT_EQ(disk.bytes(), results::journal_text(rows));
}

TEST(UnsavedJournal, FailedWritesAreRetriedAndNeverBlock) {
    MemoryDisk disk;
    std::vector<ResultRow> rows = {row("0", "http://a.example/", "A")};
    {
        results::UnsavedJournal journal("j", std::chrono::milliseconds(5), disk.disk());
        journal.append(rows[0]);
        journal.flush();
        disk.failing = true;
        rows.push_back(row("1", "http://b.example/", "B"));
        journal.append(rows[1]);
        // flush must return even though nothing could be written, and it leaves the journal
        // unhealthy.
        journal.flush(); // returns although nothing could be written
        EXPECT_FALSE(journal.healthy());
        journal.replace({rows[1]});
        rows.push_back(row("2", "http://c.example/", "C"));
        journal.append(rows[2]);
        journal.flush();
        // While failing, neither the replace nor the append touches the disk; only row 0 from the
        // first flush remains.
        EXPECT_EQ(disk.bytes(), results::journal_text({rows[0]}));

        disk.failing = false; // space freed: the next batch catches up
        journal.flush();
        EXPECT_TRUE(journal.healthy());
        // The catch-up writes the replaced content and the append queued after it, and health
        // returns.
        EXPECT_EQ(disk.bytes(), results::journal_text({rows[1], rows[2]}));
        disk.failing = true;
        journal.append(row("3", "http://d.example/", "D"));
    } // the end tries once and does not hang on a failing disk
    EXPECT_EQ(disk.bytes(), results::journal_text({rows[1], rows[2]}));
}

TEST(UnsavedJournal, WritesAndRewritesARealFile) {
    QTemporaryDir dir;
    // A Chinese file name checks that non-ASCII paths survive from_native_path.
    const std::string path = platform::from_native_path(dir.filePath(QStringLiteral("未保存的网址.txt")).toStdString());
    std::vector<ResultRow> rows = {row("0", "http://a.example/", "A\tB"), row("1", "http://b.example/", "C")};
    {
        // Without a disk argument, the journal writes the real file at `path`.
        results::UnsavedJournal journal(path, std::chrono::milliseconds(50));
        journal.append(rows[0]);
        journal.append(rows[1]);
        journal.flush();
        EXPECT_EQ(platform::read_file(path), results::journal_text(rows));
        journal.replace({rows[1]});
        journal.flush();
        EXPECT_EQ(platform::read_file(path), results::journal_text({rows[1]}));
        EXPECT_TRUE(journal.healthy());
    }
    // Only the journal file is left after the rewrites and destruction.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("未保存的网址.txt")})
        << "no temporary file left";

    // A folder that cannot hold files, even for root: a regular file stands in its place.
    QFile(dir.filePath(QStringLiteral("file"))).open(QIODevice::WriteOnly);
    const std::string under_file = dir.filePath(QStringLiteral("file/未保存的网址.txt")).toStdString();
    // The parent is a regular file, so both the append and the rewrite fail, and health stays
    // false after each flush.
    results::UnsavedJournal broken(platform::from_native_path(under_file), std::chrono::milliseconds(5));
    broken.append(rows[0]);
    broken.flush();
    EXPECT_FALSE(broken.healthy());
    broken.replace(rows);
    broken.flush();
    EXPECT_FALSE(broken.healthy());
}

} // namespace
