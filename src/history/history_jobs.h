#pragma once

// What the history's writer is handed: one job per row, run, pace or check, written in batches.

#include <cstdint>
#include <string>
#include <variant>

#include "results/result_row.h"
#include "results/run_counts.h"

namespace history {

// What a run was asked and what it did (GBK texts).
struct RunRecord {
    std::int64_t started_ms = 0;
    std::int64_t ended_ms = 0;
    std::string keywords{}; // CR LF lines
    int pages = 0;
    std::string engines{}; // the engines' names, "、" between them
    results::RunCounts counts{}; // what it did (its pages as pages_requested)
};

// The last check of a site (UTF-8 texts).
struct CheckRecord {
    std::string site; // the home page's address
    std::string status;
    int status_code = 0;
    std::string final_url;
    std::string title;
    std::string program;
    std::string icp;
    std::string police;
    int response_ms = -1;
    std::int64_t checked_ms = 0;
};

namespace jobs {

struct Row { // a listed row
    results::ResultRow row;
    std::int64_t when_ms;
};
struct Touch { // a site met again and not listed
    std::string site;
    std::int64_t when_ms;
};
struct RunBegin {
    std::uint64_t key; // the run's key in this process
    RunRecord run;
};
struct RunEnd {
    std::uint64_t key;
    RunRecord run;
};
struct Pace {
    std::string engine;
    std::int64_t interval_ms;
};
struct Check {
    CheckRecord check;
};
struct Clear {};

} // namespace jobs

using Job = std::variant<jobs::Row, jobs::Touch, jobs::RunBegin, jobs::RunEnd, jobs::Pace, jobs::Check, jobs::Clear>;

} // namespace history
