// A harvest run against a result service that misbehaves on the first page and answers
// the second. Whatever the fault, the run ends, lists the entries of what arrived,
// goes on with the next page, and leaves the lock behind it. Every row
// costs the run a second, so the cases list as few as show the behaviour.

#include "harvest/harvest_keyword.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "baidu_source.h"
#include "recording_results.h"
#include "support/fake_http_server.h"
#include "support/fault_replies.h"
#include "support/gbk_literal.h"
#include "support/process_id.h"
#include "support/result_pages.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using test_support::FakeHttpServer;
using test_support::gbk;
using test_support::MiB;
using test_support::offset_of;
using test_support::RecordedRequest;
using test_support::Reply;
using test_support::result_entry;
using Clock = std::chrono::steady_clock;

const std::string FIRST = result_entry("first.example");
const std::string SECOND = result_entry("second.example");
// Two entries; the faults cut it, stall it or wrap it.
const std::string PAGE = "<html><body>\n" + FIRST + SECOND + "</body></html>";
// The second page's only site is in the exclusion file: asking for it costs no row.
const std::string NEXT_PAGE = result_entry("next.example");

using harvest_test::RecordingResults;
using harvest_test::Row;

class HarvestFaults : public testing::Test {
protected:
    HarvestFaults() {
        dir_ =
            std::filesystem::temp_directory_path() / ("harvest_faults_" + std::to_string(test_support::process_id()));
        std::filesystem::create_directories(dir_);
        std::ofstream(dir_ / std::filesystem::path(u8"排除网址.txt"), std::ios::binary) << "next.example";
    }
    ~HarvestFaults() override { std::filesystem::remove_all(dir_); }

    // Harvests two pages of keyword "k" from `host`.
    std::vector<Row> harvest(const std::string& host, int page_count = 2) {
        harvest::HarvestRun run{.run_state = run_state_,
                                .result_lock = lock_,
                                .results = results_,
                                .context = {dir_.string()},
                                .source = harvest_test::baidu_source(),
                                .service = harvest_test::service_at(host)};
        harvest::harvest_keyword("k", page_count, run);
        EXPECT_TRUE(lock_.try_lock()) << "lock still held";
        lock_.unlock();
        return results_.take();
    }

    // A stalled page costs half a second rather than the real thirty.
    test_support::ShortIdleTimeout short_idle_{500ms};
    harvest::SharedRunState run_state_;
    std::mutex lock_;
    RecordingResults results_;
    std::filesystem::path dir_;
};

struct FaultCase {
    const char* name;
    std::function<Reply(const RecordedRequest&)> first_page;
    std::vector<Row> rows;
};

TEST_F(HarvestFaults, FaultyPageGivesTheRowsOfWhatArrivedAndTheRunGoesOn) {
    const Row first{"http://first.example/", "Title"};
    const Row second{"http://second.example/", "Title"};
    const std::size_t first_end = PAGE.find(SECOND); // the first entry whole, nothing of the second
    const std::vector<FaultCase> cases = {
        {"reset mid-head", [](auto&) { return test_support::reset_in_head(PAGE, 40); }, {}},
        {"reset inside the second entry",
         [=](auto&) { return test_support::cut_in_body(PAGE, first_end + 60, true); },
         {first}},
        {"stall inside the second entry",
         [=](auto&) { return test_support::stall_in_body(PAGE, first_end + 60); },
         {first}},
        {"accepts and never answers", [](auto&) { return Reply::never_answer(); }, {}},
        {"no HTTP at all", [](auto&) { return Reply::raw("NOT HTTP\r\n\r\n" + PAGE); }, {}},
        {"redirect loop", [](const RecordedRequest& r) { return Reply::redirect(r.target); }, {}},
        // The status is never looked at: an error page with entries is a result page.
        {"503 carrying entries", [](auto&) { return Reply::status(503, "Service Unavailable", {}, FIRST); }, {first}},
        {"chunked, cut inside the second entry",
         [=](auto&) {
             const std::string cut = PAGE.substr(0, first_end + 60);
             char size[16];
             std::snprintf(size, sizeof size, "%zX", PAGE.size());
             return test_support::chunked(size + "\r\n"s + cut);
         },
         {first}},
        {"invalid UTF-8 in a title",
         [](auto&) {
             return Reply::text(result_entry("second.example", "Bad\xFF"
                                                               "Title"));
         },
         {{"http://second.example/", "Bad?Title"}}},
        {"100 KB head", [](auto&) { return test_support::big_head(SECOND, 100 * 1024); }, {second}},
    };

    FakeHttpServer server;
    for (const FaultCase& fault : cases) {
        SCOPED_TRACE(fault.name);
        server.set_handler([&](const RecordedRequest& request) {
            return offset_of(request) == 0 ? fault.first_page(request) : Reply::text(NEXT_PAGE);
        });
        const std::size_t before = server.request_count();
        const auto start = Clock::now();
        EXPECT_EQ(harvest(server.host_port()), fault.rows);
        // A second per row, and at most the idle time-out and its check for a stalled page.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(fault.rows.size()) + 3s);
        const auto requests = server.requests();
        ASSERT_GT(requests.size(), before);
        EXPECT_EQ(offset_of(requests.back()), 10) << "the second page was not asked for";
    }
}

TEST_F(HarvestFaults, RefusedServiceGivesNoRows) {
    const auto start = Clock::now();
    EXPECT_EQ(harvest(test_support::refusing_host_port(), 10), std::vector<Row>{});
    EXPECT_LT(Clock::now() - start, 3s);
}

// A page past the result-page limit is a failed request: none of it is read, not even
// the entry it starts with, and the run goes on with the next page in bounded memory.
TEST_F(HarvestFaults, PagesPastTheLimitGiveNoRowsAndTheRunGoesOn) {
    constexpr std::size_t size = 50 * MiB;
    FakeHttpServer server([&](const RecordedRequest& request) {
        // The entry first, then filler lines the entry pattern cannot match.
        const std::string head = result_entry(offset_of(request) == 0 ? "big.example" : "next.example");
        Reply reply = Reply::raw(test_support::ok_head(size) + head);
        for (int line = 0; line < 1024; ++line)
            reply.endless += "<p class=\"filler\">" + std::string(44, 'x') + "</p>\n";
        return reply;
    });
    const test_support::PeakMemory peak;
    EXPECT_EQ(harvest(server.host_port()), std::vector<Row>{});
    EXPECT_EQ(server.request_count(), 2u);
    const std::size_t gained = peak.gained();
    RecordProperty("peak_gain_mib", std::to_string(gained / MiB));
    if (test_support::PeakMemory::measurable()) {
        EXPECT_LE(gained, 64 * MiB) << gained / MiB << " MiB";
    }
}

} // namespace
