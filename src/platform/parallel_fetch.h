#pragma once

// Many home pages fetched at once from one thread: libcurl's multi interface drives every
// transfer, at most `concurrency` of them at a time and never two at a time to one host,
// so that a list holding many addresses of one site does not hammer it. Connections are
// kept and reused between the transfers to a host.
//
// Each answer is read up to a limit: the body's first bytes are kept and the connection is
// closed, so that a body that never ends costs the limit and no more. Redirects are
// followed up to a limit, over http and https only.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct ParallelFetchSettings {
    int concurrency = 32;
    int max_redirects = 5;
    std::chrono::milliseconds connect_timeout{10'000};
    std::chrono::milliseconds total_timeout{20'000}; // the whole answer, redirects included
    std::size_t body_limit = 512 * 1024;
    std::vector<std::string> header_lines; // request header lines, without line breaks
};

// Why a transfer gave no answer.
enum class FetchFailure {
    none,
    timeout,
    refused,
    unresolved,
    certificate,        // the certificate was not trusted
    secure_channel,     // the TLS handshake failed otherwise
    broken,             // the connection ended or was reset before the answer was whole
    too_many_redirects,
    bad_answer,         // not HTTP, a head too large, a body whose coding lies
    other
};

struct FetchTarget {
    std::string url;  // absolute http or https address
    std::string host; // the host whose connections are limited to one at a time
};

struct FetchedPage {
    std::size_t index = 0; // of the target
    int status = 0;        // of the final answer; 0 without one
    FetchFailure failure = FetchFailure::none;
    std::string error;     // libcurl's words, for a failure
    std::string final_url; // the address of the final answer
    std::vector<std::string> redirects; // the Location of each redirect followed, in order
    std::string headers;   // the final answer's status line and header lines, CR LF each (its first 256 KB)
    std::string body;      // decoded (gzip, deflate), up to the limit
    bool body_cut = false; // the body went on past the limit
    std::chrono::milliseconds first_byte{-1}; // from the first request to the first byte of the final answer
};

class ParallelFetch {
public:
    explicit ParallelFetch(ParallelFetchSettings settings);
    ~ParallelFetch();
    ParallelFetch(const ParallelFetch&) = delete;
    ParallelFetch& operator=(const ParallelFetch&) = delete;

    // Fetches every target and calls `on_page` on this thread as each ends, in the order
    // they end. Returns when all have ended or stop() was called; after a stop the targets
    // not yet ended get no call.
    void run(std::span<const FetchTarget> targets, const std::function<void(FetchedPage&)>& on_page);

    // Ends every transfer at once; from any thread, also before run().
    void stop();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace platform
