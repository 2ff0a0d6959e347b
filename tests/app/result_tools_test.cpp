/*
 * Tests the result tools. deduplicate_results thins the rows, save_results writes the list to a
 * numbered results file and empties it, and load_dropped_files reads dropped text files into a
 * box. The message box seam is reset around each save test, and save() queues OK for the message
 * each save shows. SaveResults keeps one model, saved_text_ and results::ResultsFiles across the
 * saves within a test, so a later save sees what an earlier one wrote.
 */
#include "app/result_list/result_tools.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/result_list/result_list_model.h"
#include "app/window/message_box.h"
#include "results/results_files.h"
#include "support/gbk_literal.h"

namespace {

using test_support::gbk;
namespace seam = app::message_box_seam;

std::vector<std::string> urls_of(const app::ResultListModel& model) {
    std::vector<std::string> urls;
    for (int i = 0; i < model.row_count(); ++i)
        urls.push_back(model.row(i).site_url);
    return urls;
}

void append_urls(app::ResultListModel& model, const std::vector<std::string>& urls) {
    for (const auto& url : urls)
        model.append_row({std::to_string(model.row_count()), url, "title"});
}

struct DedupeCase {
    const char* name;
    std::vector<std::string> urls;
    std::vector<std::string> left;
};

TEST(DeduplicateResults, KeepsTheFirstRowOfEachAddress) {
    // The cases expect a later address to be dropped when it occurs inside an earlier kept one,
    // matched byte for byte and only on GBK character boundaries. That is why a root after the
    // same site with a path goes but a root before it stays, and why letter case keeps both.
    const std::vector<DedupeCase> cases = {
        {"repeats", {"A", "B", "A", "A", "C"}, {"A", "B", "C"}},
        {"root after root with path", {"http://a.com/x/", "http://a.com/"}, {"http://a.com/x/"}},
        {"root before root with path", {"http://a.com/", "http://a.com/x/"}, {"http://a.com/", "http://a.com/x/"}},
        {"letter case", {"http://a.com/", "http://A.com/"}, {"http://a.com/", "http://A.com/"}},
        {"empty addresses", {"", "A", "", "A"}, {"", "A"}},
        {"empty address after others", {"A", ""}, {"A"}},
        // 文 follows 中 on a character boundary; D0 CE straddles the two characters.
        {"GBK addresses",
         {gbk(u8"http://中文.com/"), gbk(u8"文.com"), "\xD0\xCE", gbk(u8"http://中文.com/")},
         {gbk(u8"http://中文.com/"), "\xD0\xCE"}},
        {"nothing to remove", {"A", "B"}, {"A", "B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app::ResultListModel model;
        append_urls(model, c.urls);
        app::deduplicate_results(model);
        EXPECT_EQ(urls_of(model), c.left);
    }
}

TEST(DeduplicateResults, LeavesTheRowsWhole) {
    app::ResultListModel model;
    model.append_row({"0", "A", "first"});
    model.append_row({"1", "A", "second"});
    model.append_row({"2", "B", "third"});
    app::deduplicate_results(model);
    ASSERT_EQ(model.row_count(), 2);
    // The kept row for B keeps its own index text and title rather than taking those of the
    // removed row.
    EXPECT_EQ(model.row(1).index_text, "2");
    EXPECT_EQ(model.row(1).title, "third");
}

class SaveResults : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        seam::reset();
    }
    void TearDown() override { seam::reset(); }

    std::string program_dir() const { return dir_.path().toStdString(); }
    // The char8_t names give UTF-8 paths for the Chinese file names.
    std::filesystem::path file(const char8_t* name) const {
        return std::filesystem::path(dir_.path().toStdString()) / std::filesystem::path(name);
    }
    std::string read(const char8_t* name) const {
        std::ifstream in(file(name), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    void save() {
        seam::set_next_answer(app::MessageAnswer::ok);
        // Saves with no parent window.
        app::save_results(model_, saved_text_, files_, program_dir(), nullptr);
    }

    QTemporaryDir dir_;
    app::ResultListModel model_;
    std::string saved_text_;
    results::ResultsFiles files_;
};

TEST_F(SaveResults, WritesEveryAddressOfAllSavesToTheFileNamedAfterTheCount) {
    append_urls(model_, {"http://a.com/", gbk(u8"http://中文.com/"), "http://c.com/"});
    save();
    const std::string first = "http://a.com/\r\n" + gbk(u8"http://中文.com/") + "\r\nhttp://c.com/\r\n";
    // Three addresses are expected in 搜索结果4.txt, written with CR LF line ends, and saved_text_
    // holds the same bytes.
    EXPECT_EQ(read(u8"搜索结果4.txt"), first);
    EXPECT_EQ(saved_text_, first);
    EXPECT_EQ(seam::last_shown().caption, QStringLiteral("信息："));
    EXPECT_EQ(seam::last_shown().text, QStringLiteral("保存成功"));
    // A successful save empties the list.
    EXPECT_EQ(model_.row_count(), 0);

    append_urls(model_, {"http://d.com/", "http://e.com/"});
    save();
    // The second save writes all five addresses to 搜索结果3.txt and leaves 搜索结果4.txt as it was.
    EXPECT_EQ(read(u8"搜索结果3.txt"), first + "http://d.com/\r\nhttp://e.com/\r\n");
    EXPECT_EQ(read(u8"搜索结果4.txt"), first);
    // Each save shows exactly one message.
    EXPECT_EQ(seam::shown_count(), 2);
}

TEST_F(SaveResults, EmptyListDoesNothing) {
    save();
    EXPECT_EQ(seam::shown_count(), 0);
    EXPECT_TRUE(saved_text_.empty());
    // An empty list writes no file into the folder and shows no message.
    EXPECT_TRUE(std::filesystem::is_empty(file(u8"")));
}

TEST_F(SaveResults, FailedWriteKeepsRowsAndSavedTextAndNamesTheFile) {
    append_urls(model_, {"http://old.com/"});
    save();
    append_urls(model_, {"http://a.com/", "http://b.com/"});
    const std::string before = saved_text_;
    // A subfolder that does not exist yet makes the write fail.
    const std::string missing = program_dir() + "/missing";

    seam::set_next_answer(app::MessageAnswer::ok);
    app::save_results(model_, saved_text_, files_, missing, nullptr);
    EXPECT_EQ(seam::last_shown().caption, QStringLiteral("信息："));
    EXPECT_TRUE(seam::last_shown().text.contains(QStringLiteral("missing/搜索结果3.txt")))
        << seam::last_shown().text.toStdString();
    // After the failure, the saved text and the rows stay as they were, and the message names the
    // path it tried.
    EXPECT_EQ(saved_text_, before);
    EXPECT_EQ(urls_of(model_), (std::vector<std::string>{"http://a.com/", "http://b.com/"}));

    // Once the folder can be written, each address is in the file once.
    std::filesystem::create_directory(file(u8"missing"));
    seam::set_next_answer(app::MessageAnswer::ok);
    app::save_results(model_, saved_text_, files_, missing, nullptr);
    // The retry writes old.com from the first save plus the two kept rows, each once.
    EXPECT_EQ(read(u8"missing/搜索结果3.txt"), "http://old.com/\r\nhttp://a.com/\r\nhttp://b.com/\r\n");
    EXPECT_EQ(seam::last_shown().text, QStringLiteral("保存成功"));
    EXPECT_EQ(model_.row_count(), 0);
}

TEST_F(SaveResults, LeavesFilesItDidNotWriteAndReplacesItsOwn) {
    // A file with a name in the sequence that the save did not write is left untouched, and the
    // save writes 搜索结果3.txt instead.
    std::ofstream(file(u8"搜索结果2.txt"), std::ios::binary) << "not ours";
    append_urls(model_, {"http://a.com/"});
    save();
    EXPECT_EQ(read(u8"搜索结果2.txt"), "not ours");
    EXPECT_EQ(read(u8"搜索结果3.txt"), "http://a.com/\r\n");

    // 搜索结果2.txt is still someone else's; 搜索结果3.txt is ours and is replaced.
    append_urls(model_, {"http://b.com/"});
    save();
    EXPECT_EQ(read(u8"搜索结果2.txt"), "not ours");
    // The second save rewrites its own 搜索结果3.txt with both addresses.
    EXPECT_EQ(read(u8"搜索结果3.txt"), "http://a.com/\r\nhttp://b.com/\r\n");
}

TEST_F(SaveResults, RowsAddedWhileTheMessageIsOpenStay) {
    append_urls(model_, {"http://a.com/", "http://b.com/"});
    // The hook runs while the success message is open. A row added then is absent from the file
    // and is not removed along with the saved rows.
    seam::set_while_open([&](const app::ShownMessage&) { append_urls(model_, {"http://late.com/"}); });
    save();
    EXPECT_EQ(read(u8"搜索结果3.txt"), "http://a.com/\r\nhttp://b.com/\r\n");
    EXPECT_EQ(urls_of(model_), (std::vector<std::string>{"http://late.com/"}));
}

class LoadDroppedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        box_.setPlainText(QStringLiteral("old"));
        QObject::connect(&box_, &QPlainTextEdit::textChanged, [this] { ++changes_; });
    }
    QString write(const char8_t* name, const std::string& bytes) {
        const auto path = std::filesystem::path(dir_.path().toStdString()) / std::filesystem::path(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return QString::fromStdString(path.string());
    }
    // The box's text the way the window reads it: GBK with CR LF between lines.
    std::string box_text() const {
        return gbk(std::u8string(reinterpret_cast<const char8_t*>(
            box_.toPlainText().replace(QStringLiteral("\n"), QStringLiteral("\r\n")).toUtf8().constData())));
    }

    QTemporaryDir dir_;
    QPlainTextEdit box_;
    int changes_ = 0;
};

TEST_F(LoadDroppedFiles, TakesGbkOrUtf8TextWithCrLfLines) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string box;
    };
    // The cases expect a BOM to be dropped, LF turned into CR LF, blank lines kept, and the text
    // cut at the first zero byte.
    const std::vector<Case> cases = {
        {"GBK, CR LF", gbk(u8"主词\r\n长尾\r\n"), gbk(u8"主词\r\n长尾\r\n")},
        {"UTF-8, LF", "\xE4\xB8\xBB\xE8\xAF\x8D\nab", gbk(u8"主词\r\nab")},
        {"UTF-8 with BOM", "\xEF\xBB\xBF\xE4\xB8\xBB\r\nx\n", gbk(u8"主\r\nx\r\n")},
        {"ASCII, blank lines kept", "a\n\nb", "a\r\n\r\nb"},
        {"zero byte ends the text", std::string("a\r\nb\0c", 6), "a\r\nb"},
        {"empty file", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int changes_before = changes_;
        app::load_dropped_files(box_, {write(u8"关键词.txt", c.bytes)});
        EXPECT_EQ(box_text(), c.box);
        // Each load replaces the old text with a single change signal.
        EXPECT_EQ(changes_ - changes_before, 1);
    }
}

TEST_F(LoadDroppedFiles, UnreadableDropLeavesTheBox) {
    // Files named with question marks sit beside the emoji-named file, so the box shows whether an
    // unspellable name is read as one of them.
    write(u8"a?.txt", "decoy");
    write(u8"a??.txt", "decoy");
    const QString unspellable = dir_.path() + QString::fromUtf8(u8"/a\U0001F600.txt");
    write(u8"a\U0001F600.txt", "x");
    // A missing file, a folder and the emoji-named file, dropped together, leave the box as it was
    // with no change signal.
    app::load_dropped_files(box_, {dir_.path() + QStringLiteral("/missing.txt"), dir_.path(), unspellable});
    EXPECT_EQ(box_.toPlainText(), QStringLiteral("old"));
    EXPECT_EQ(changes_, 0);
}

TEST_F(LoadDroppedFiles, SeveralFilesAreJoinedInDropOrder) {
    const QString first = write(u8"1.txt", "a\nb");
    const QString second = write(u8"2.txt", gbk(u8"丙\r\n"));
    const QString third = write(u8"3.txt", "d");
    // The missing file in the middle is skipped. The others are joined in drop order with no
    // separator added, in a single change.
    app::load_dropped_files(box_, {first, dir_.path() + QStringLiteral("/missing.txt"), second, third});
    EXPECT_EQ(box_text(), "a\r\nb\r\n" + gbk(u8"丙\r\n") + "d");
    EXPECT_EQ(changes_, 1);
}

} // namespace
