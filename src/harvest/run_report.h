#pragma once

// What one harvesting run did, as plain counts and its latest problems, handed to the
// window whenever it changes.

#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "results/run_counts.h"

namespace harvest {

// One page that went wrong (GBK texts).
struct ReportProblem {
    std::chrono::system_clock::time_point time;
    std::string keyword;
    int page = 0; // 1-based
    std::string reason;
    std::string url;
};

// One engine's share of a run that asks several: its counts, then how it goes on.
struct EngineReport : results::RunCounts {
    std::string name; // GBK
    int blocked_in_a_row = 0;
    int wait_seconds = 0;
    double interval_seconds = 0;
    bool finished = false;
};

// A run's counts, then what it was asked and how it goes on.
struct RunReport : results::RunCounts {
    inline static constexpr std::size_t PROBLEMS_KEPT = 20;

    long long serial = 0; // a later run has a greater serial
    int keywords_total = 0;
    bool only_new = false;     // the run leaves out what earlier runs found
    // The blocked pages since the last page that was not blocked (failed pages aside); with
    // several engines, the fewest of any engine.
    int blocked_in_a_row = 0;
    int wait_seconds = 0;                // seconds left of the wait after a blocked page; 0 when not waiting
    double interval_seconds = 0;         // kept between the starts of page requests; 0: none
    bool finished = false;               // no further request will be made
    std::deque<ReportProblem> problems;  // newest first, at most PROBLEMS_KEPT
    std::vector<EngineReport> engines{}; // per engine when the run asks several; else empty
    std::string engine{};                // the engine a run on one engine asks (GBK)
};

// Where a run shows its report; the window carries each call out on the UI thread.
class ReportView {
public:
    virtual ~ReportView() = default;
    virtual void show_report(const RunReport& report) = 0;
};

} // namespace harvest
