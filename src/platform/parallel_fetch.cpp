/*
 * Fetches many pages at once on one libcurl multi handle, with at most one connection per host and
 * `concurrency` in all. Targets are grouped into per-host queues; run() starts a transfer for each
 * ready host, drives the multi handle, and for each finished transfer classifies the result, hands
 * the page to on_page and puts the host back in line if it has targets left. Transfer records and
 * their easy handles are reused across targets. stop() may come from another thread: it sets a
 * flag and wakes the poll, and run() then drops what is under way unreported.
 */
#include "platform/parallel_fetch.h"

#include <curl/curl.h>

#include <deque>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/http_text.h"
#include "platform/http_transport.h"

namespace platform {

namespace {

// How long one wait for the sockets lasts at most: a stop from another thread also wakes
// it, so this only bounds how late a time-out is seen.
constexpr int POLL_MS = 200;
// The most of an answer's head kept: a longer head is read but not kept whole.
constexpr std::size_t HEAD_KEPT = 256 * 1024;

// Its address is the callback data and the handle's private pointer, so the record stays at one
// place in memory while its transfer runs.
struct Transfer {
    CURL* easy = nullptr;
    FetchedPage page;
    std::size_t limit = 0;
    std::string location; // of the head being read
    bool head_done = false; // the final answer's head has arrived whole
    bool head_cut = false;  // the head being read went past what is kept
};

// Keeps body bytes up to `limit`; returning fewer bytes than given makes curl end with
// CURLE_WRITE_ERROR, which finish takes as success when body_cut is set. With limit 100, 90 held
// and 30 arriving, 10 are kept and 0 returned.
size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    std::string& body = transfer->page.body;
    const std::size_t room = transfer->limit - body.size();
    if (length > room) {
        // Enough read: the rest is not wanted, and ending the transfer closes its connection.
        body.append(data, room);
        transfer->page.body_cut = true;
        return 0;
    }
    body.append(data, length);
    return length;
}

// Called once per header line of every head, redirects and interim answers included; only the last
// head stays in page.headers, and a redirect's Location is recorded when the next head begins.
size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    FetchedPage& page = transfer->page;
    if (line.starts_with("HTTP/")) {
        // A new head: the one before was a redirect being followed, or an interim answer.
        if (page.status >= 300 && page.status < 400 && !transfer->location.empty())
            page.redirects.push_back(transfer->location);
        transfer->location.clear();
        transfer->head_done = false;
        transfer->head_cut = false;
        page.headers.clear();
        page.body.clear();
        page.status = 0;
        const auto space = line.find(' ');
        // Digits after the first space make the status, and the loop stops once it reaches 1000:
        // "HTTP/1.1 404 Not Found" gives 404.
        if (space != std::string_view::npos)
            for (std::size_t i = space + 1; i < line.size() && line[i] >= '0' && line[i] <= '9' && page.status < 1000;
                 ++i)
                page.status = page.status * 10 + (line[i] - '0');
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    if (http_text::starts_with_ignore_case(line, "Location:"))
        transfer->location = std::string(http_text::trim(line.substr(9)));
    // The 2 counts the CR LF appended; a line that does not fit is dropped and the head marked
    // cut, though curl still reads it.
    if (page.headers.size() + line.size() + 2 <= HEAD_KEPT) {
        page.headers.append(line);
        page.headers.append("\r\n");
    } else {
        transfer->head_cut = true;
    }
    // Only a non-1xx head counts as done; a 3xx head sets it too, but the next head clears it.
    if (line.empty() && page.status >= 200)
        transfer->head_done = true;
    return size * count;
}

// Sorts curl's result codes into the failure kinds callers act on; any code not listed becomes
// `other`.
FetchFailure failure_of(CURLcode code) {
    switch (code) {
    case CURLE_OK:
        return FetchFailure::none;
    case CURLE_OPERATION_TIMEDOUT:
        return FetchFailure::timeout;
    case CURLE_COULDNT_CONNECT:
        return FetchFailure::refused;
    case CURLE_COULDNT_RESOLVE_HOST:
        return FetchFailure::unresolved;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return FetchFailure::certificate;
    case CURLE_SSL_CONNECT_ERROR:
        return FetchFailure::secure_channel;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return FetchFailure::broken;
    case CURLE_TOO_MANY_REDIRECTS:
        return FetchFailure::too_many_redirects;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_OUT_OF_MEMORY: // a head past curl's limit
    case CURLE_FILESIZE_EXCEEDED:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return FetchFailure::bad_answer;
    default:
        return FetchFailure::other;
    }
}

// Indexes of one host's targets in input order; `next` is the first not yet started.
struct HostQueue {
    std::vector<std::size_t> targets;
    std::size_t next = 0;
};

} // namespace

// `multi` is set only while run() is between creating and freeing the multi handle, so stop()
// wakes nothing outside that span.
struct ParallelFetch::State {
    ParallelFetchSettings settings;
    std::atomic<bool> stopped{false};
    std::mutex multi_mutex; // guards `multi` for stop()'s wake-up
    CURLM* multi = nullptr;
};

ParallelFetch::ParallelFetch(ParallelFetchSettings settings) : state_(std::make_unique<State>()) {
    state_->settings = std::move(settings);
    // Clamped so that at least one transfer runs and the body limit is at least one byte.
    if (state_->settings.concurrency < 1)
        state_->settings.concurrency = 1;
    if (state_->settings.body_limit == 0)
        state_->settings.body_limit = 1;
}

ParallelFetch::~ParallelFetch() = default;

void ParallelFetch::stop() {
    // The flag is set before the wake-up so the woken loop sees it; the mutex keeps run() from
    // freeing the handle during the call.
    state_->stopped = true;
    const std::lock_guard lock(state_->multi_mutex);
    if (state_->multi)
        curl_multi_wakeup(state_->multi);
}

void ParallelFetch::run(std::span<const FetchTarget> targets, const std::function<void(FetchedPage&)>& on_page) {
    init_http();
    const ParallelFetchSettings& settings = state_->settings;
    CURLM* multi = curl_multi_init();
    if (!multi)
        return;
    {
        const std::lock_guard lock(state_->multi_mutex);
        state_->multi = multi;
    }
    // One connection per host makes a site's targets go one after another; total and cached
    // connections are both capped at the concurrency.
    curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, 1L);
    curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, static_cast<long>(settings.concurrency));
    curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, static_cast<long>(settings.concurrency));

    curl_slist* headers = nullptr;
    // Empty lines are skipped; a line that fails to append is dropped, keeping the list built so
    // far.
    for (const std::string& line : settings.header_lines)
        if (!line.empty())
            if (curl_slist* grown = curl_slist_append(headers, line.c_str()))
                headers = grown;

    // One queue per host, in the order the hosts first appear; a host is ready while it
    // has targets left and none under way.
    std::vector<HostQueue> queues;
    std::vector<std::size_t> queue_of_target(targets.size());
    {
        std::unordered_map<std::string_view, std::size_t> by_host;
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const auto [at, added] = by_host.try_emplace(targets[i].host, queues.size());
            if (added)
                queues.emplace_back();
            queues[at->second].targets.push_back(i);
            queue_of_target[i] = at->second;
        }
    }
    std::deque<std::size_t> ready;
    for (std::size_t q = 0; q < queues.size(); ++q)
        ready.push_back(q);

    std::vector<std::unique_ptr<Transfer>> idle;
    std::unordered_set<Transfer*> live;

    // Takes an idle record, reset to curl's defaults, or makes a new one, sets it up for the
    // target and adds it to the multi handle; false when no easy handle could be made or adding
    // failed.
    auto start = [&](std::size_t index) {
        std::unique_ptr<Transfer> transfer;
        if (!idle.empty()) {
            transfer = std::move(idle.back());
            idle.pop_back();
            curl_easy_reset(transfer->easy);
        } else {
            transfer = std::make_unique<Transfer>();
            transfer->easy = curl_easy_init();
            if (!transfer->easy)
                return false;
        }
        transfer->page = FetchedPage{};
        transfer->page.index = index;
        transfer->limit = settings.body_limit;
        transfer->location.clear();
        transfer->head_done = false;
        transfer->head_cut = false;
        CURL* easy = transfer->easy;
        curl_easy_setopt(easy, CURLOPT_URL, targets[index].url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(settings.max_redirects));
        curl_easy_setopt(easy, CURLOPT_AUTOREFERER, 1L);
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        // An empty string offers every encoding curl supports, and curl decodes the body itself.
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connect_timeout.count()));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.total_timeout.count()));
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
        if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
            idle.push_back(std::move(transfer));
            return false;
        }
        live.insert(transfer.release()); // owned by `live` until it ends
        return true;
    };

    // Removes the transfer from the multi handle, decides its failure, reports the page, then
    // keeps the record for reuse and puts its host back in line if targets remain.
    auto finish = [&](Transfer* owned, CURLcode code) {
        live.erase(owned);
        std::unique_ptr<Transfer> transfer(owned);
        CURL* easy = transfer->easy;
        curl_multi_remove_handle(multi, easy);
        FetchedPage& page = transfer->page;
        // Reading stopped at the limit on purpose: the answer is as good as whole.
        if (code == CURLE_WRITE_ERROR && page.body_cut)
            code = CURLE_OK;
        page.failure = failure_of(code);
        // The final answer's head arrived whole: the site answered, even if its body then
        // broke. A head that never ended is not an answer.
        if (page.failure != FetchFailure::none && page.failure != FetchFailure::too_many_redirects &&
            transfer->head_done)
            page.failure = FetchFailure::none;
        // A failure whose head overflowed what is kept is reported as a bad answer, not as its
        // curl error.
        if (page.failure != FetchFailure::none && transfer->head_cut)
            page.failure = FetchFailure::bad_answer;
        if (page.failure != FetchFailure::none)
            page.status = 0;
        if (code != CURLE_OK)
            page.error = curl_easy_strerror(code);
        char* url = nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url)
            page.final_url = url;
        curl_off_t first_byte = 0;
        // The time comes in microseconds: 152300 gives 152 ms.
        if (page.status > 0 && curl_easy_getinfo(easy, CURLINFO_STARTTRANSFER_TIME_T, &first_byte) == CURLE_OK)
            page.first_byte = std::chrono::milliseconds(first_byte / 1000);
        const std::size_t index = page.index;
        on_page(page);
        // Frees the body's buffer, since the record may wait idle for a long time.
        std::string().swap(page.body);
        idle.push_back(std::move(transfer));
        HostQueue& queue = queues[queue_of_target[index]];
        if (queue.next < queue.targets.size())
            ready.push_back(queue_of_target[index]);
    };

    while (!state_->stopped) {
        // A host has at most one target under way, because it re-enters `ready` only when its
        // transfer ends or fails to start.
        while (live.size() < static_cast<std::size_t>(settings.concurrency) && !ready.empty()) {
            HostQueue& queue = queues[ready.front()];
            ready.pop_front();
            const std::size_t index = queue.targets[queue.next++];
            // A target that could not be started is reported as `other` at once, and its host
            // stays in line.
            if (!start(index)) {
                FetchedPage page;
                page.index = index;
                page.failure = FetchFailure::other;
                page.error = "curl";
                on_page(page);
                if (queue.next < queue.targets.size())
                    ready.push_back(queue_of_target[index]);
            }
        }
        // Nothing running and no host waiting: every target has been reported.
        if (live.empty() && ready.empty())
            break;
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            Transfer* transfer = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            finish(transfer, message->data.result);
            if (state_->stopped)
                break;
        }
        // The wait is skipped when stopping or when a slot is free and a host waits, so new
        // transfers start at once.
        if (state_->stopped || (live.size() < static_cast<std::size_t>(settings.concurrency) && !ready.empty()))
            continue;
        curl_multi_poll(multi, nullptr, 0, POLL_MS, nullptr);
    }

    // Stopped, or all done: what is still under way ends here, unreported.
    {
        const std::lock_guard lock(state_->multi_mutex);
        state_->multi = nullptr;
    }
    // Live transfers were never reported; they are detached and freed here, while idle records
    // only need their easy handles cleaned up.
    for (Transfer* transfer : live) {
        curl_multi_remove_handle(multi, transfer->easy);
        curl_easy_cleanup(transfer->easy);
        delete transfer;
    }
    for (const auto& transfer : idle)
        curl_easy_cleanup(transfer->easy);
    curl_multi_cleanup(multi);
    // The header list goes last, after every handle that pointed to it.
    curl_slist_free_all(headers);
}

} // namespace platform
