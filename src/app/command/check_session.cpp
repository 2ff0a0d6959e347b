/*
 * Runs a CheckRun on a worker thread made by Qt while the calling thread waits, watches for a stop
 * request and prints progress. The worker's callback stores each check at its input index and
 * updates the counts under one mutex; the waiting loop reads the same counts under that mutex and
 * wakes on each notify or every POLL_INTERVAL. After the run ends the worker is joined, and the
 * outcome is returned with empty slots for sites that never got an answer.
 */
#include "app/command/check_session.h"

#include <QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "run/check_run.h"

namespace app::command {

namespace {

// The wait times out this often, so a stop request is seen even while no site finishes.
constexpr auto POLL_INTERVAL = std::chrono::milliseconds(100);
// Without a terminal, a line every this many sites.
constexpr std::size_t SITES_PER_LINE = 100;

} // namespace

std::string check_progress_text(std::size_t done, std::size_t all, std::size_t reachable) {
    // For example, 500 sites with 120 done and 97 reachable give "检测 120/500 · 可访问 97".
    return "检测 " + std::to_string(done) + "/" + std::to_string(all) + " · 可访问 " + std::to_string(reachable);
}

CheckOutcome run_check_session(const std::vector<std::string>& addresses, site_check::CheckSettings settings,
                               std::shared_ptr<history::SiteHistory> history, bool recheck, const CommandIo& io) {
    const std::size_t all = addresses.size();
    CheckOutcome outcome;
    // One slot per address, so the index the callback gets addresses its slot directly; done
    // counts the filled slots.
    outcome.checks.resize(all);
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
    run::CheckRun checker(settings, std::move(history), recheck);
    // A thread of Qt's own: the check runs Qt code (QUrl, QRegularExpression), which keeps
    // data per thread that a thread Qt did not start must not leave behind.
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        checker.run(addresses, [&](std::size_t index, site_check::SiteCheck check, bool remembered) {
            const std::lock_guard lock(mutex);
            outcome.reachable += check.reachable() ? 1 : 0;
            outcome.remembered += remembered ? 1 : 0;
            outcome.checks[index] = std::move(check);
            ++outcome.done;
            changed.notify_all();
        });
        // `ended` is set under the lock after run returns, so the waiting loop cannot test it and
        // then miss the last notify.
        const std::lock_guard lock(mutex);
        ended = true;
        changed.notify_all();
    }));
    worker->start();

    std::size_t told = 0;
    std::size_t shown_width = 0;
    {
        std::unique_lock lock(mutex);
        while (!ended) {
            changed.wait_for(lock, POLL_INTERVAL);
            // The outcome.stopped test makes checker.stop run only once; io.stop_requested may be
            // empty and is then never called.
            if (!outcome.stopped && io.stop_requested && io.stop_requested()) {
                outcome.stopped = true;
                checker.stop();
            }
            // If no site has finished since the last print, nothing is printed on this pass.
            if (outcome.done == told)
                continue;
            told = outcome.done;
            const std::string line = check_progress_text(outcome.done, all, outcome.reachable);
            if (io.terminal) {
                // On a terminal one line is rewritten after a CR and padded with spaces to the
                // previous width in bytes: a 20-byte line followed by an 18-byte one gets 2
                // spaces.
                io.out << '\r' << line << std::string(shown_width > line.size() ? shown_width - line.size() : 0, ' ')
                       << std::flush;
                shown_width = line.size();
            } else if (told % SITES_PER_LINE == 0 || told == all) {
                io.out << line << '\n' << std::flush;
            }
        }
    }
    // The worker is joined before returning because its lambda refers to locals in this frame.
    worker->wait();
    // Ends the rewritten progress line so that later output starts on a new line.
    if (shown_width > 0)
        io.out << '\n';
    if (outcome.stopped)
        io.out << "已停止：" << check_progress_text(outcome.done, all, outcome.reachable) << '\n' << std::flush;
    return outcome;
}

} // namespace app::command
