#include "web/timed_fetch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>

#include "platform/worker_pool.h"
#include "text/code_page.h"
#include "web/answer_limits.h"
#include "web/fetch_texts.h"
#include "web/web_request_raw.h"

namespace web {

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<std::chrono::milliseconds::rep> default_limit_ms{60000};

// The threads every fetch runs on. Starting a thread, and the first allocations in its
// fresh allocator arena, cost more than a request to a nearby service, so a thread waits
// a little for the next request before it ends. A request given up on still holds its
// thread while it winds down: room enough that later fetches never queue behind such
// threads. The pool ends with the program's static objects, once every request handed to
// it has ended (one given up on is stopped by then) and its threads are joined.
platform::WorkerPool& fetch_threads() {
    static platform::WorkerPool pool(64, std::chrono::milliseconds(2000));
    return pool;
}

// What the caller and its request share. The request holds its own reference, so one
// given up on still writes into live memory after the caller has returned.
struct FetchJob {
    RawRequest request;
    std::chrono::milliseconds limit{0};
    std::stop_source stop;
    std::mutex mutex; // guards what follows
    std::condition_variable ended;
    bool done = false;
    RawAnswer answer;
    Clock::time_point finished;
};

void run_request(FetchJob& job) {
    RawAnswer answer;
    try {
        // The idle clock starts once connected, after the limit's clock: an idle time-out
        // as long as the limit can never end the request before its caller gives up.
        answer = web_request_raw(job.request, {job.stop.get_token(), SUGGESTION_ANSWER_LIMIT, job.limit});
    } catch (const std::exception&) {
        answer = {}; // out of memory mid-request: a failed request
        answer.error = "out of memory";
    }
    {
        std::lock_guard guard(job.mutex);
        job.answer = std::move(answer);
        job.finished = Clock::now();
        job.done = true;
    }
    job.ended.notify_all();
}

text::ByteBlock converted(std::string_view body, int conversion) {
    if (conversion == 1)
        return text::utf8_to_ansi(text::up_to_zero(body));
    if (conversion == 2)
        return text::big5_to_simplified(text::up_to_zero(body));
    return text::ByteBlock(body);
}

} // namespace

RawAnswer fetch_in_time(const RawRequest& request, std::chrono::milliseconds time_limit, std::stop_token stop) {
    auto job = std::make_shared<FetchJob>();
    job->request = request;
    job->limit = std::max(time_limit, std::chrono::milliseconds(0));

    // Taken before the request starts, so that a request ending at once still ends at or
    // after the start: a limit of 0 always times out.
    const Clock::time_point start = Clock::now();
    fetch_threads().start([job] { run_request(*job); });
    const Clock::time_point deadline = start + job->limit;
    // The caller's stop aborts the request through the job's own stop source.
    const std::stop_callback on_stop(stop, [job] { job->stop.request_stop(); });

    // A plain wait: the caller is a thread of its own, never the UI thread.
    std::unique_lock lock(job->mutex);
    const bool ended = job->ended.wait_until(lock, deadline, [&] { return job->done; });
    if (!ended || job->finished >= deadline) {
        job->stop.request_stop();
        RawAnswer timed_out;
        timed_out.ending = RawAnswer::Ending::timed_out;
        return timed_out;
    }
    return std::move(job->answer);
}

text::ByteBlock timed_fetch(std::string& url, int method, std::string_view proxy, std::string_view headers,
                            std::string_view post_bytes, std::string_view cookies, std::optional<int> time_limit,
                            std::string* returned_headers, int conversion, std::string* returned_cookies,
                            bool follow_redirects) {
    if (text::trimmed(url).empty())
        return {};
    if (!url.starts_with("http://") && !url.starts_with("https://"))
        url.insert(0, "http://");

    RawRequest request;
    request.url = url;
    request.method = method == 1 ? HttpMethod::post : HttpMethod::get;
    request.proxy = proxy;
    request.headers = headers;
    request.post_bytes = post_bytes;
    request.cookies = cookies;
    request.follow_redirects = follow_redirects;
    const auto limit =
        time_limit ? std::chrono::milliseconds(std::chrono::seconds(std::max(*time_limit, 0))) : default_time_limit();
    RawAnswer answer = fetch_in_time(request, limit);
    if (answer.ending == RawAnswer::Ending::timed_out)
        return text::ByteBlock(timeout_message());
    if (returned_headers)
        *returned_headers = std::move(answer.raw_headers);
    if (returned_cookies)
        *returned_cookies = std::move(answer.returned_cookies);
    return converted(answer.body, conversion);
}

std::chrono::milliseconds default_time_limit() {
    return std::chrono::milliseconds(default_limit_ms.load());
}

void set_default_time_limit(std::chrono::milliseconds limit) {
    default_limit_ms.store(limit.count());
}

bool wait_for_fetch_workers(std::chrono::milliseconds timeout) {
    return fetch_threads().wait_idle(timeout);
}

} // namespace web
