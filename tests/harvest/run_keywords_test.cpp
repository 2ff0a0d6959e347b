// A whole run without any window: the keyword loop, its slots, the pages value read
// before every keyword and the progress maximum after it.

#include "harvest/run_keywords.h"

#include <atomic>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/fake_http_server.h"
#include "support/process_id.h"
#include "support/result_pages.h"

namespace {

using test_support::FakeHttpServer;
using test_support::RecordedRequest;
using test_support::Reply;

// The window side of a run, recorded. Rows set result_count as the real window does.
class FakeRunWindow : public harvest::RunWindow {
public:
    explicit FakeRunWindow(harvest::ResultCount& count) : count_(count) {}

    bool window_alive() override { return keywords_until_gone-- != 0; }
    std::string pages_text() override {
        std::lock_guard guard(mutex_);
        if (on_pages_read)
            on_pages_read();
        if (pages.size() > 1) {
            std::string next = pages.front();
            pages.pop_front();
            return next;
        }
        return pages.front();
    }
    void set_progress_maximum(int maximum) override { maxima.push_back(maximum); }
    void add_row(const results::ResultRow& row) override {
        rows.push_back(row);
        count_.set(std::to_string(rows.size()));
    }

    std::deque<std::string> pages{"1"}; // one text per keyword; the last one stays
    int keywords_until_gone = -1;       // the window is gone after this many keywords
    std::function<void()> on_pages_read;
    std::vector<int> maxima;
    std::vector<results::ResultRow> rows;

private:
    harvest::ResultCount& count_;
    std::mutex mutex_;
};

class RunKeywords : public testing::Test {
protected:
    RunKeywords() {
        dir_ = std::filesystem::temp_directory_path() / ("run_keywords_" + std::to_string(test_support::process_id()));
        std::filesystem::create_directories(dir_);
        server_.set_handler([](const RecordedRequest& request) {
            const std::string word = test_support::word_of(request);
            return Reply::text(
                test_support::result_page({word + std::to_string(test_support::offset_of(request)) + ".example"}),
                "text/html; charset=utf-8");
        });
    }
    ~RunKeywords() override { std::filesystem::remove_all(dir_); }

    void run(const std::string& keywords, const std::string& threads) {
        harvest::KeywordRun shared{run_state, lock, count, semaphore, server_.host_port(), dir_.string(), {0, 0}};
        harvest::run_keywords(keywords, threads, shared, window);
    }

    std::vector<std::pair<std::string, int>> requests() const {
        std::vector<std::pair<std::string, int>> out;
        for (const auto& request : server_.requests())
            out.emplace_back(test_support::word_of(request), test_support::offset_of(request));
        return out;
    }

    std::atomic<int> run_state{0};
    std::mutex lock;
    harvest::ResultCount count;
    harvest::SemaphoreRef semaphore;
    FakeRunWindow window{count};
    FakeHttpServer server_;
    std::filesystem::path dir_;
};

TEST_F(RunKeywords, EveryKeywordInOrderWithThePagesValueOfItsTurn) {
    window.pages = {"2", "0", "1"};
    run("a\r\n\r\nb\r\nc\r\n", "");
    // The blank line is an empty keyword, asked with "0" pages: nothing requested. The
    // final line end adds no keyword; c keeps the last pages value.
    const std::vector<std::pair<std::string, int>> expected{{"%61", 0}, {"%61", 10}, {"%62", 0}, {"%63", 0}};
    EXPECT_EQ(requests(), expected);
    ASSERT_EQ(window.rows.size(), 4u);
    EXPECT_EQ(window.rows[1].site_url, "http://%6110.example/");
    EXPECT_EQ(window.rows[1].keyword, "a");
    EXPECT_EQ(window.rows[1].page, 2);
    EXPECT_EQ(window.rows[1].rank, 1);
    EXPECT_EQ(window.rows[1].rule, results::RULE_ENTRY_PATTERN);
    // After every keyword the bar's maximum is the row count so far.
    EXPECT_EQ(window.maxima, (std::vector<int>{2, 2, 3, 4}));
}

TEST_F(RunKeywords, ThreadCountSizesTheSemaphoreAndEveryKeywordGivesItsSlotBack) {
    struct Case {
        const char* threads;
        int free_while_harvesting; // -1: no semaphore
    };
    for (const Case c : {Case{"3", 2}, Case{"1", 0}, Case{"0", -1}, Case{"x", -1}, Case{"", -1}}) {
        SCOPED_TRACE(c.threads);
        std::vector<int> seen;
        window.on_pages_read = [&] {
            const auto held = semaphore.get();
            seen.push_back(held ? held->available() : -1);
        };
        run("a\r\nb", c.threads);
        // The slot is taken before the pages value is read, and given back after the keyword.
        EXPECT_EQ(seen, (std::vector<int>{c.free_while_harvesting, c.free_while_harvesting}));
        EXPECT_EQ(semaphore.get(), nullptr) << "the run let go of its semaphore";
    }
}

TEST_F(RunKeywords, RunEndsAtTheNextKeywordOnceTheWindowIsGone) {
    window.keywords_until_gone = 1;
    run("a\r\nb\r\nc", "1");
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(requests()[0].first, "%61");
    EXPECT_TRUE(lock.try_lock()) << "the result lock was left";
    lock.unlock();
}

} // namespace
