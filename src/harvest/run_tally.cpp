/*
 * Keeps one run's RunReport and hands it to the view after most changes; page_read_without_layout
 * and the interval setter change it silently, so their values show with the next change.
 */
#include "harvest/run_tally.h"

#include <atomic>
#include <chrono>

namespace harvest {

namespace {

// Serials tell the window which of several live runs started last.
long long next_serial() {
    // One function-local atomic for every tally in the process, so serials are unique and rise
    // from 1 even when runs start on different threads.
    static std::atomic<long long> serial{0};
    return ++serial;
}

} // namespace

RunTally::RunTally(ReportView* view) : view_(view) {
    report_.serial = next_serial();
}

void RunTally::start(int keyword_count) {
    report_.keywords_total = keyword_count;
    show();
}

void RunTally::keyword_done() {
    ++report_.keywords_done;
    show();
}

void RunTally::row_added() {
    ++report_.rows;
    show();
}

void RunTally::page_read_without_layout() {
    ++report_.any_layout_pages;
}

void RunTally::already_harvested() {
    ++report_.already_harvested;
    show();
}

void RunTally::page_requested() {
    ++report_.pages;
    show();
}

void RunTally::finish() {
    report_.finished = true;
    report_.wait_seconds = 0;
    show();
}

void RunTally::show_wait(int seconds) {
    report_.wait_seconds = seconds;
    show();
}

void RunTally::page_fetched(const std::string& keyword, int page, const std::string& url, const web::PageFetch& fetch,
                            PageClass page_class) {
    switch (page_class) {
    case PageClass::entries:
        ++report_.entries;
        // Any page answered without a block ends the streak of blocked pages.
        report_.blocked_in_a_row = 0;
        break;
    case PageClass::no_results:
        ++report_.no_results;
        report_.blocked_in_a_row = 0;
        break;
    case PageClass::unrecognised:
        ++report_.unrecognised;
        report_.blocked_in_a_row = 0;
        break;
    case PageClass::blocked:
        ++report_.blocked;
        ++report_.blocked_in_a_row;
        break;
    case PageClass::failed:
        ++report_.failed; // says nothing of a block
        break;
    }
    const std::string reason = page_problem(fetch, page_class);
    // An empty reason records no problem for this page.
    if (!reason.empty()) {
        // The newest problem goes to the front and the oldest drops off the back, so at most
        // PROBLEMS_KEPT (20) are kept.
        report_.problems.push_front({std::chrono::system_clock::now(), keyword, page, reason, url});
        if (report_.problems.size() > RunReport::PROBLEMS_KEPT)
            report_.problems.pop_back();
    }
    show();
}

void RunTally::show() {
    if (view_)
        view_->show_report(report_);
}

} // namespace harvest
