#pragma once

// One run's tally: every result page classified and counted, the problems kept for the
// report, and the pause after a page the engine blocked. Used on the run's own thread.

#include <stop_token>
#include <string>

#include "harvest/page_class.h"
#include "harvest/run_report.h"
#include "harvest/run_settings.h"
#include "harvest/run_state.h"

namespace harvest {

class RunTally {
public:
    // `view` may be null: nothing is shown.
    explicit RunTally(const RunSettings& settings, ReportView* view = nullptr);

    const RunReport& report() const { return report_; }

    void start(int keyword_count);
    void keyword_done();
    void row_added();
    // The run made its last request.
    void finish();

    // Before each page request. After a blocked page this waits (back-off), ending the
    // wait at once when the run is stopped or ends for good. False when the run's
    // requests end: the run is stopped, or ends, and the last page was blocked.
    bool before_request(const SharedRunState& run_state, const std::stop_token& stop);
    // Counts a fetched page by its class, given the entries found on it.
    void page_fetched(const std::string& keyword, int page, const std::string& url, const web::PageFetch& fetch,
                      std::size_t entry_count);
    // True once before_request has said no: no further page or keyword is requested.
    bool requests_ended() const { return requests_ended_; }

    // The wait the next blocked page brings, in milliseconds.
    double next_back_off_ms() const;

private:
    bool back_off(const SharedRunState& run_state, const std::stop_token& stop);
    void show();

    RunSettings settings_;
    ReportView* view_;
    RunReport report_;
    double back_off_ms_ = 0; // the last wait of the current row of blocked pages; 0: none
    bool blocked_last_ = false;
    bool requests_ended_ = false;
};

} // namespace harvest
