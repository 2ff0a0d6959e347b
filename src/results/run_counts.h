#pragma once

// What a harvesting run counted, or one engine's share of it: the counts that the run's
// report, each engine's line of it and the run kept in the history all carry.

namespace results {

struct RunCounts {
    int keywords_done = 0;
    int pages = 0; // result pages requested; each one fetched falls in one of the five classes below
    int entries = 0;
    int no_results = 0;
    int unrecognised = 0;
    int blocked = 0;
    int failed = 0;
    int any_layout_pages = 0;  // pages the engine's layout did not recognise, read without one
    int rows = 0;              // rows listed
    int already_harvested = 0; // sites left out as found by an earlier run

    // Adds every count of `other`.
    RunCounts& operator+=(const RunCounts& other) {
        keywords_done += other.keywords_done;
        pages += other.pages;
        entries += other.entries;
        no_results += other.no_results;
        unrecognised += other.unrecognised;
        blocked += other.blocked;
        failed += other.failed;
        any_layout_pages += other.any_layout_pages;
        rows += other.rows;
        already_harvested += other.already_harvested;
        return *this;
    }
    bool operator==(const RunCounts&) const = default;
};

} // namespace results
