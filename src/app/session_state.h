#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "harvest/run_shared.h"
#include "results/results_files.h"

namespace app {

using harvest::ResultCount;
using harvest::SemaphoreRef;

// The process-wide run state. The window and every dispatcher share it, so it lives
// as long as the last of them.
struct SessionState {
    std::atomic<int> run_state{0}; // 0 running, 1 paused, 2 stopped
    ResultCount result_count;      // empty until the first row is ever added
    // One lock for the life of the process: every dispatcher and worker uses the same
    // one, so a second Search never replaces a lock a running worker still holds.
    std::mutex result_lock;
    SemaphoreRef work_semaphore;
    std::atomic<int> live_dispatchers{0}; // dispatcher threads started and not yet ended
    std::string saved_text;               // every address saved so far, GBK, CR LF lines; UI thread only
    results::ResultsFiles results_files;  // the results files this process wrote; UI thread only
};

// Gives back the texts result_count and saved_text; runs when the program ends.
inline void release_state_texts(SessionState& state) {
    state.result_count.release();
    std::string().swap(state.saved_text);
}

} // namespace app
