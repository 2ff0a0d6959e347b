#pragma once

// Shared base of the tally's and the pace's tests: one keyword's pages harvested from a
// loopback engine into a recorded list, with every wait of the run shortened.

#include <filesystem>
#include <mutex>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "harvest/harvest_keyword.h"
#include "harvest/run_report.h"
#include "harvest/run_settings.h"
#include "harvest/run_state.h"
#include "baidu_source.h"
#include "recording_results.h"
#include "support/fake_http_server.h"
#include "support/process_id.h"
#include "support/result_pages.h"

namespace harvest_test {

inline test_support::Reply html(const std::string& body) {
    return test_support::Reply::text(body, "text/html; charset=utf-8");
}

// A view that keeps every report it was shown, from any thread.
class RecordingView : public harvest::ReportView {
public:
    void show_report(const harvest::RunReport& report) override {
        std::lock_guard guard(mutex_);
        reports_.push_back(report);
    }
    std::vector<harvest::RunReport> reports() const {
        std::lock_guard guard(mutex_);
        return reports_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<harvest::RunReport> reports_;
};

// Pages served in order from a script: 'b' blocked, 'e' entries (one new site each),
// anything else unrecognised; past its end, unrecognised.
class Script {
public:
    explicit Script(std::string pages) : pages_(std::move(pages)) {}
    test_support::Reply operator()(const test_support::RecordedRequest&) {
        std::lock_guard guard(mutex_);
        const char kind = next_ < pages_.size() ? pages_[next_] : 'u';
        ++next_;
        if (kind == 'b')
            return test_support::Reply::status(429, "Too Many Requests");
        if (kind == 'e')
            return html(test_support::result_page({"site" + std::to_string(next_) + ".com"}));
        return html("<html></html>");
    }

private:
    std::mutex mutex_;
    std::string pages_;
    std::size_t next_ = 0;
};

class PageRun : public testing::Test {
protected:
    PageRun() {
        dir_ =
            std::filesystem::temp_directory_path() / ("page_run_" + std::to_string(test_support::process_id()) + "_" +
                                                      testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        settings.row_pause = harvest::Millis(0);
        settings.end_wait = harvest::Millis(0);
        settings.first_back_off = harvest::Millis(40);
        settings.longest_back_off = harvest::Millis(100);
    }
    ~PageRun() override { std::filesystem::remove_all(dir_); }

    // Harvests `pages` pages of `keyword`; a null tally or pace gives the keyword its own.
    void run_pages(harvest::RunTally* tally, harvest::RunPace* pace, const std::string& keyword, int pages,
                   const std::string& host, std::stop_token stop = {}) {
        harvest::HarvestRun run{.run_state = run_state,
                                .result_lock = lock,
                                .results = results,
                                .context = {dir_.string(), settings},
                                .tally = tally,
                                .source = harvest_test::baidu_source(),
                                .service = harvest_test::service_at(host)};
        run.stop = std::move(stop);
        run.pace = pace;
        harvest::harvest_keyword(keyword, pages, run);
    }

    harvest::SharedRunState run_state;
    std::mutex lock;
    RecordingResults results;
    harvest::RunSettings settings;
    std::filesystem::path dir_;
};

} // namespace harvest_test
