#pragma once

// The history's sites read on a thread of their own, in address order, handed over in
// batches: for an export, reading the file and writing the rows take about as long as
// each other, and each gets a core.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "history/site_history.h"

namespace history {

class SiteReader {
public:
    struct Batch {
        std::vector<SiteRecord> sites; // the first `count` are this batch's
        std::size_t count = 0;
    };

    // Starts reading at once.
    explicit SiteReader(SiteHistory& history);
    // Stops the reading, if it is still going, and waits for its thread.
    ~SiteReader();
    SiteReader(const SiteReader&) = delete;
    SiteReader& operator=(const SiteReader&) = delete;

    // The next batch, in order; one with no sites once all are read or reading failed.
    Batch next();
    // A batch done with: its texts keep their memory for the batches that follow.
    void recycle(Batch batch);
    // After next() gave an empty batch: whether every site was read.
    bool read_all() const;

private:
    void read(SiteHistory& history);
    Batch take_empty();
    bool hand_over(Batch& batch);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> full_;
    std::vector<Batch> empty_;
    bool stopped_ = false;
    bool done_ = false;
    bool read_all_ = false;
    std::jthread thread_; // last, so it starts after the members above and ends before them
};

} // namespace history
