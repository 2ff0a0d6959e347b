#pragma once

// The check of a list of sites: each one's home page fetched once with a desktop
// browser's headers, many at a time (platform's parallel fetch), and what it answered
// read into a SiteCheck. The transfers run on a thread of their own; the pages are read,
// and every answer given, on the calling thread. stop() from any thread ends it at once.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace site_check {

struct SiteCheck {
    std::string address;   // as given
    std::string site;      // the home page's address; empty when the address names no site
    int status_code = 0;   // of the final answer; 0 without one
    std::string status;    // "200", or what went wrong in words (UTF-8)
    std::string final_url; // the address of the final answer
    std::string title;     // plain text, UTF-8
    std::string program;
    std::string icp;
    std::string police;
    int response_ms = -1; // to the first byte of the final answer; -1 without one
    std::int64_t checked_at_ms = 0; // Unix time

    bool reachable() const { return status_code == 200; }
};

struct CheckSettings {
    static constexpr int DEFAULT_CONCURRENCY = 32;
    static constexpr int MOST_CONCURRENCY = 256;
    int concurrency = DEFAULT_CONCURRENCY; // 1 to 256
    std::chrono::milliseconds connect_timeout{10'000};
    std::chrono::milliseconds total_timeout{20'000};
};

class SiteChecker {
public:
    explicit SiteChecker(CheckSettings settings = {});
    ~SiteChecker();
    SiteChecker(const SiteChecker&) = delete;
    SiteChecker& operator=(const SiteChecker&) = delete;

    // Checks every address and calls `on_check` with its index as each one ends, in the
    // order they end; addresses of one site share its one fetch. After stop() the
    // addresses not yet ended get no call. `fetch`, when given, says which addresses are
    // fetched; the others get no call.
    void run(const std::vector<std::string>& addresses,
             const std::function<void(std::size_t index, SiteCheck check)>& on_check,
             const std::function<bool(std::size_t index, const std::string& site)>& fetch = {});
    // From any thread.
    void stop();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace site_check
