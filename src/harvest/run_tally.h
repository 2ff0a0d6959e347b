#pragma once

// One run's tally: every result page classified and counted, the problems kept for the
// report, and the report shown whenever it changes. Used on the run's own thread.

#include <cstddef>
#include <string>
#include <utility>

#include "harvest/page_class.h"
#include "harvest/run_report.h"

namespace harvest {

class RunTally {
public:
    // `view` may be null: nothing is shown.
    explicit RunTally(ReportView* view = nullptr);

    const RunReport& report() const { return report_; }

    void start(int keyword_count);
    void keyword_done();
    void row_added();
    // A site left out as one an earlier run found.
    void already_harvested();
    // A page request is about to be made.
    void page_requested();
    // Counts a fetched page of class `page_class`.
    void page_fetched(const std::string& keyword, int page, const std::string& url, const web::PageFetch& fetch,
                      PageClass page_class);
    // A page the engine's layout did not recognise was read without one.
    void page_read_without_layout();
    // The run made its last request.
    void finish();

    // The seconds left of a wait after a blocked page (0: none), shown at once.
    void show_wait(int seconds);
    // The interval kept between page requests, shown with the next change of the report.
    void set_interval_seconds(double seconds) { report_.interval_seconds = seconds; }
    // The run leaves out the sites earlier runs found, and its report counts them.
    void set_only_new(bool only_new) { report_.only_new = only_new; }
    // The engine a run on one engine asks (GBK), as the report names it.
    void set_engine(std::string name) { report_.engine = std::move(name); }

private:
    void show();

    ReportView* view_;
    RunReport report_;
};

} // namespace harvest
