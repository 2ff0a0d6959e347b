/*
 * A reader thread walks every site through SiteHistory::for_each_site into batches of 1024 and
 * queues them in full_; next() takes them in order, and recycle() keeps spent batches in empty_
 * for reuse. The reader waits in hand_over while full_ holds 4 batches, so memory stays bounded
 * when the taker lags. The destructor sets stopped_, which frees that wait and makes the walk
 * stop. done_ and read_all_ are set under the mutex at the end, and next() then gives an empty
 * batch.
 */
#include "history/site_reader.h"

namespace history {

namespace {

constexpr std::size_t sites_per_batch = 1024;
constexpr std::size_t batches_ahead = 4; // read but not yet taken, at most

} // namespace

SiteReader::SiteReader(SiteHistory& history) : thread_([this, &history] { read(history); }) {}

SiteReader::~SiteReader() {
    {
        std::lock_guard lock(mutex_);
        // This releases hand_over's wait; thread_'s own destructor, run after this body, then
        // joins the reader.
        stopped_ = true;
    }
    changed_.notify_all();
}

SiteReader::Batch SiteReader::next() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !full_.empty() || done_; });
    if (full_.empty())
        return {};
    Batch batch = std::move(full_.front());
    full_.pop_front();
    // A slot freed in full_ wakes a reader waiting in hand_over.
    changed_.notify_all();
    return batch;
}

void SiteReader::recycle(Batch batch) {
    // The sites vector keeps its 1024 records and their strings keep their capacity, so assigning
    // the next sites can reuse that memory.
    batch.count = 0;
    std::lock_guard lock(mutex_);
    empty_.push_back(std::move(batch));
}

bool SiteReader::read_all() const {
    std::lock_guard lock(mutex_);
    return done_ && read_all_;
}

SiteReader::Batch SiteReader::take_empty() {
    std::lock_guard lock(mutex_);
    if (empty_.empty()) {
        Batch batch;
        // Sized in full so read() can write by index.
        batch.sites.resize(sites_per_batch);
        return batch;
    }
    Batch batch = std::move(empty_.back());
    empty_.pop_back();
    return batch;
}

// False once the reading is to stop.
bool SiteReader::hand_over(Batch& batch) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return full_.size() < batches_ahead || stopped_; });
    if (stopped_)
        return false;
    full_.push_back(std::move(batch));
    changed_.notify_all();
    return true;
}

void SiteReader::read(SiteHistory& history) {
    Batch batch = take_empty();
    bool stopped = false;
    const bool read = history.for_each_site([&](const SiteRecord& site) {
        // When count reaches 1024 the batch is handed over and a fresh or recycled one is taken.
        batch.sites[batch.count++] = site;
        if (batch.count < sites_per_batch)
            return true;
        if (!hand_over(batch)) {
            stopped = true;
            return false;
        }
        batch = take_empty();
        return true;
    });
    // The partial last batch goes out only after a successful walk.
    if (!stopped && read && batch.count > 0)
        stopped = !hand_over(batch);
    std::lock_guard lock(mutex_);
    done_ = true;
    // True only when the walk succeeded and no hand-over was refused by a stop.
    read_all_ = read && !stopped;
    changed_.notify_all();
}

} // namespace history
