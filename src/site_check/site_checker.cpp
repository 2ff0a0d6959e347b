#include "site_check/site_checker.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "platform/parallel_fetch.h"
#include "site_check/check_texts.h"
#include "site_check/page_facts.h"
#include "site_check/site_target.h"
#include "web/browser_headers.h"

namespace site_check {

namespace {

// Most redirects followed, and most body bytes read, for one site.
constexpr int MOST_REDIRECTS = 5;
constexpr std::size_t BODY_READ = 512 * 1024;

std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

const char* failure_word(platform::FetchFailure failure) {
    using platform::FetchFailure;
    switch (failure) {
    case FetchFailure::timeout:
        return texts::TIMEOUT;
    case FetchFailure::refused:
        return texts::REFUSED;
    case FetchFailure::unresolved:
        return texts::UNRESOLVED;
    case FetchFailure::certificate:
        return texts::CERTIFICATE;
    case FetchFailure::secure_channel:
        return texts::SECURE_CHANNEL;
    case FetchFailure::broken:
        return texts::BROKEN;
    case FetchFailure::too_many_redirects:
        return texts::TOO_MANY_REDIRECTS;
    case FetchFailure::bad_answer:
        return texts::BAD_ANSWER;
    case FetchFailure::none:
    case FetchFailure::other:
        break;
    }
    return texts::FAILED;
}

SiteCheck read_answer(const std::string& address, platform::FetchedPage& page) {
    SiteCheck check;
    check.address = address;
    check.checked_at_ms = now_ms();
    check.final_url = std::move(page.final_url);
    if (page.failure != platform::FetchFailure::none || page.status == 0) {
        check.status = failure_word(page.failure);
        return check;
    }
    check.status_code = page.status;
    check.status = std::to_string(page.status);
    check.response_ms = static_cast<int>(std::min<std::int64_t>(page.first_byte.count(), INT32_MAX));
    PageFacts facts = page_facts(page.headers, page.body);
    check.title = std::move(facts.title);
    check.program = std::move(facts.program);
    check.icp = std::move(facts.icp);
    check.police = std::move(facts.police);
    return check;
}

// The pages the transfers have ended, on their way to the thread that reads them. It
// holds a few at most: when reading falls behind, the transfers wait for it, so the
// pages in memory stay bounded whatever the list's length.
class PageQueue {
public:
    // False once stopped: the page is dropped.
    bool push(platform::FetchedPage&& page) {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return stopped_ || pages_.size() < MOST_WAITING; });
        if (stopped_)
            return false;
        pages_.push_back(std::move(page));
        ready_.notify_one();
        return true;
    }
    // The next page, or nothing once the transfers have ended and every page is taken, or
    // once stopped.
    std::optional<platform::FetchedPage> pop() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return stopped_ || ended_ || !pages_.empty(); });
        if (stopped_ || pages_.empty())
            return std::nullopt;
        platform::FetchedPage page = std::move(pages_.front());
        pages_.pop_front();
        room_.notify_one();
        return page;
    }
    void transfers_ended() {
        std::lock_guard lock(mutex_);
        ended_ = true;
        ready_.notify_all();
    }
    void begin() {
        std::lock_guard lock(mutex_);
        ended_ = false;
        pages_.clear();
    }
    void stop() {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        pages_.clear();
        ready_.notify_all();
        room_.notify_all();
    }

private:
    static constexpr std::size_t MOST_WAITING = 64;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable room_;
    std::deque<platform::FetchedPage> pages_;
    bool ended_ = false;
    bool stopped_ = false;
};

} // namespace

struct SiteChecker::State {
    explicit State(const CheckSettings& settings)
        : fetch(platform::ParallelFetchSettings{
              .concurrency = std::clamp(settings.concurrency, 1, CheckSettings::MOST_CONCURRENCY),
              .max_redirects = MOST_REDIRECTS,
              .connect_timeout = settings.connect_timeout,
              .total_timeout = settings.total_timeout,
              .body_limit = BODY_READ,
              .header_lines = web::header_lines(web::DESKTOP_BROWSER_HEADERS)}) {}
    platform::ParallelFetch fetch;
    PageQueue pages;
};

SiteChecker::SiteChecker(CheckSettings settings) : state_(std::make_unique<State>(settings)) {}

SiteChecker::~SiteChecker() = default;

void SiteChecker::stop() {
    state_->pages.stop();
    state_->fetch.stop();
}

void SiteChecker::run(const std::vector<std::string>& addresses,
                      const std::function<void(std::size_t, SiteCheck)>& on_check,
                      const std::function<bool(std::size_t, const std::string&)>& fetch) {
    // A site named by several addresses is fetched once, and its answer given to each.
    std::vector<platform::FetchTarget> targets;
    std::vector<std::vector<std::size_t>> addresses_of_target;
    std::unordered_map<std::string, std::size_t> target_of_site;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        SiteTarget target = site_target(addresses[i]);
        if (!target.problem.empty()) {
            SiteCheck check;
            check.address = addresses[i];
            check.status = std::move(target.problem);
            check.checked_at_ms = now_ms();
            on_check(i, std::move(check));
            continue;
        }
        if (const auto known = target_of_site.find(target.url); known != target_of_site.end()) {
            addresses_of_target[known->second].push_back(i);
            continue;
        }
        if (fetch && !fetch(i, target.url))
            continue;
        target_of_site.emplace(target.url, targets.size());
        targets.push_back({std::move(target.url), std::move(target.host)});
        addresses_of_target.push_back({i});
    }
    // The transfers run on a thread of their own while this one reads the pages: reading
    // a page (its charset, title, program, record numbers) costs about as much as its
    // transfer, and the transfers need not wait for it.
    state_->pages.begin();
    std::jthread transfers([this, &targets] {
        state_->fetch.run(targets, [this](platform::FetchedPage& page) {
            if (!state_->pages.push(std::move(page)))
                state_->fetch.stop();
        });
        state_->pages.transfers_ended();
    });
    struct EndTransfers {
        State& state;
        // On the way out by an exception too: the transfers must not wait for room.
        ~EndTransfers() {
            if (std::uncaught_exceptions() > 0) {
                state.pages.stop();
                state.fetch.stop();
            }
        }
    } end_transfers{*state_};
    while (std::optional<platform::FetchedPage> page = state_->pages.pop()) {
        const std::vector<std::size_t>& indices = addresses_of_target[page->index];
        SiteCheck check = read_answer(addresses[indices.front()], *page);
        check.site = targets[page->index].url;
        for (std::size_t i = 1; i < indices.size(); ++i) {
            SiteCheck same = check;
            same.address = addresses[indices[i]];
            on_check(indices[i], std::move(same));
        }
        on_check(indices.front(), std::move(check));
    }
}

} // namespace site_check
