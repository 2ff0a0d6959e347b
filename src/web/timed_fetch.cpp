#include "web/timed_fetch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>

#include "platform/completion_wait.h"
#include "text/code_page.h"
#include "web/answer_limits.h"
#include "web/fetch_record.h"
#include "web/fetch_texts.h"
#include "web/web_request_raw.h"
#include "web/worker_threads.h"

namespace web {

namespace {

using Clock = platform::Completion::Clock;

std::atomic<std::chrono::milliseconds::rep> default_limit_ms{60000};

// What the caller and its worker share. The worker holds its own reference, so an
// abandoned worker still writes into live memory after the caller has returned.
struct FetchJob {
    MemoryFile file;
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
    platform::Completion done;
    // Written by the worker before it raises `done`; read only after it has.
    bool wrote_result = false;
    Clock::time_point finished;
    std::chrono::milliseconds limit{0};
};

std::chrono::milliseconds limit_of(std::optional<int> time_limit) {
    if (!time_limit)
        return default_time_limit();
    return std::chrono::seconds(std::max(*time_limit, 0));
}

FetchRecord request_record(const std::string& url, int method, std::string_view proxy, std::string_view headers,
                           std::string_view post_bytes, std::string_view cookies, bool follow_redirects) {
    FetchRecord record;
    record.slots = {url,
                    method == 1 ? "POST" : "GET",
                    std::string(proxy),
                    std::string(headers),
                    std::string(post_bytes),
                    std::string(cookies),
                    std::string(follow_redirects ? FLAG_TRUE : FLAG_FALSE)};
    return record;
}

// Jobs still running, abandoned ones included. A worker thread that waits for its next
// job holds nothing of the last one.
struct WorkerCount {
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
};

WorkerCount& workers() {
    static WorkerCount* count = new WorkerCount; // never destroyed: workers may outlive exit
    return *count;
}

void worker_ended() {
    WorkerCount& count = workers();
    std::lock_guard guard(count.mutex);
    --count.running;
    count.changed.notify_all();
}

void run_worker(const std::shared_ptr<FetchJob>& job) {
    bool wrote = false;
    try {
        // The idle clock starts once connected, after the limit's clock: an idle time-out
        // as long as the limit can never end the request before its caller gives up.
        wrote = web_request_raw(job->file, job->cancel, SUGGESTION_ANSWER_LIMIT, job->limit);
    } catch (...) {
        // Out of memory mid-request: the caller sees no result form.
    }
    job->wrote_result = wrote;
    job->finished = Clock::now();
    job->done.signal();
}

text::ByteBlock converted(std::string_view body, int conversion) {
    if (conversion == 1)
        return text::utf8_to_ansi(text::up_to_zero(body));
    if (conversion == 2)
        return text::big5_to_simplified(text::up_to_zero(body));
    return text::ByteBlock(body);
}

} // namespace

text::ByteBlock timed_fetch(std::string& url, int method, std::string_view proxy, std::string_view headers,
                            std::string_view post_bytes, std::string_view cookies, std::optional<int> time_limit,
                            std::string* returned_headers, int conversion, std::string* returned_cookies,
                            bool follow_redirects) {
    if (text::trimmed(url).empty())
        return {};
    if (!url.starts_with("http://") && !url.starts_with("https://"))
        url.insert(0, "http://");

    auto job = std::make_shared<FetchJob>();
    job->limit = limit_of(time_limit);
    if (!write_record(job->file, request_record(url, method, proxy, headers, post_bytes, cookies, follow_redirects)))
        return {};

    // Taken before the worker starts, so that a worker ending at once still ends at or
    // after the start: a limit of 0 always times out.
    const Clock::time_point start = Clock::now();
    {
        std::lock_guard guard(workers().mutex);
        ++workers().running;
    }
    try {
        run_on_worker_thread([job] {
            run_worker(job);
            worker_ended();
        });
    } catch (const std::system_error&) {
        worker_ended();
        return {};
    }
    const Clock::time_point deadline = start + job->limit;

    // When the worker ended decides, not when the wait noticed: a handler nested inside
    // the wait may hold this thread past the limit.
    const bool ended = job->done.wait_until(deadline);
    if (!ended || job->finished >= deadline) {
        job->cancel->store(true);
        return text::ByteBlock(TIMEOUT_MESSAGE);
    }
    if (!job->wrote_result)
        return {};

    job->file.rewind();
    std::optional<FetchRecord> record = read_record(job->file);
    if (!record || record->slots.empty())
        return {};
    if (!record->is_complete())
        return record->slots[SLOT_BODY];
    if (returned_headers)
        *returned_headers = record->slots[SLOT_RAW_HEADERS];
    if (returned_cookies)
        *returned_cookies = record->slots[SLOT_COOKIES_BACK];
    return converted(record->slots[SLOT_BODY], conversion);
}

std::chrono::milliseconds default_time_limit() {
    return std::chrono::milliseconds(default_limit_ms.load());
}

void set_default_time_limit(std::chrono::milliseconds limit) {
    default_limit_ms.store(limit.count());
}

bool wait_for_fetch_workers(std::chrono::milliseconds timeout) {
    WorkerCount& count = workers();
    std::unique_lock lock(count.mutex);
    return count.changed.wait_for(lock, timeout, [&] { return count.running == 0; });
}

} // namespace web
