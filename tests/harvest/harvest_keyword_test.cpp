/*
 * Runs harvest_keyword against a local fake server and checks what it asks for and which rows it
 * lists. The fixture's handler answers each request from the pages map by its result offset, with
 * an empty result page for any other offset. It first calls on_request, so a test can change the
 * run state while a page is in flight. Each harvest call builds a HarvestRun over the shared run
 * state, result lock, recording results, a temporary program folder and the default engine's page
 * source. Tests then compare the recorded requests, the listed rows and sites, and whether the
 * lock can be taken again.
 */
#include "harvest/harvest_keyword.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "baidu_source.h"
#include "recording_results.h"
#include "support/fake_http_server.h"
#include "support/gbk_literal.h"
#include "support/process_id.h"
#include "support/result_pages.h"

using test_support::FakeHttpServer;
using test_support::gbk;
using test_support::offset_of;
using test_support::RecordedRequest;
using test_support::Reply;
using test_support::result_page;

namespace {

// The expected request target is request_path, then query_head, the escaped keyword, &pn= with the
// offset, and query_tail.
const std::string request_path = "/ssid=0/from=0/bd_page_type=1/uid=0/baiduid=7B3D91E04A6C28F5D0B7E36A19C4F82E"
                                 "/pu=sz%40224_220%2Cta%40middle____/baiduid=7B3D91E04A6C28F5D0B7E36A19C4F82E/s";
const std::string query_head = "?ref=www_colorful&lid=10920360957018508356&word=";
const std::string query_tail = "&rn=10&tn=middle&prest=111041&st=111081&usm=0&sa=np";

using test_support::utf8_bytes;

using harvest_test::RecordingResults;
using harvest_test::Row;

class HarvestKeyword : public testing::Test {
protected:
    HarvestKeyword() {
        dir_ = std::filesystem::temp_directory_path() /
               ("harvest_keyword_" + std::to_string(test_support::process_id()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        server_.set_handler([this](const RecordedRequest& request) {
            const int offset = offset_of(request);
            // Called before the reply is sent, so a run-state change lands while that page is
            // still on its way.
            if (on_request)
                on_request(offset);
            const auto it = pages.find(offset);
            return Reply::text(it == pages.end() ? result_page({}) : it->second, "text/html; charset=utf-8");
        });
    }
    ~HarvestKeyword() override { std::filesystem::remove_all(dir_); }

    // Truncated and binary, so a second call replaces the earlier file byte for byte.
    void write_exclusions(std::string_view bytes) {
        std::ofstream(dir_ / std::filesystem::path(u8"排除网址.txt"), std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // An empty host means this fixture's own server.
    void harvest(const std::string& keyword, int page_count, std::string host = {}) {
        harvest::HarvestRun run{
            .run_state = run_state,
            .result_lock = lock,
            .results = results,
            .context = {.program_dir = dir_.string()},
            .source = harvest_test::baidu_source(),
            .service = harvest_test::service_at(host.empty() ? server_.host_port() : host)};
        harvest::harvest_keyword(keyword, page_count, run);
    }

    std::vector<int> requested_offsets() const {
        std::vector<int> out;
        for (const auto& request : server_.requests())
            out.push_back(offset_of(request));
        return out;
    }

    // Set before harvesting; read by the server's threads.
    std::map<int, std::string> pages;
    std::function<void(int offset)> on_request;

    harvest::SharedRunState run_state;
    std::mutex lock;
    RecordingResults results;
    FakeHttpServer server_;
    std::filesystem::path dir_;
};

TEST_F(HarvestKeyword, RequestsEachPageAtItsOffsetWithTheEncodedKeyword) {
    // Ten pages are requested, at pn 0, 10, up to 90, and every keyword byte is escaped, the
    // letter a included as %61.
    harvest(gbk(u8"中a"), 10);
    const auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 10u);
    const std::string word = "%E4%B8%AD%61";
    EXPECT_EQ(requests[0].target, request_path + query_head + word + "&pn=0" + query_tail);
    EXPECT_EQ(requests[1].target, request_path + query_head + word + "&pn=10" + query_tail);
    EXPECT_EQ(requests[9].target, request_path + query_head + word + "&pn=90" + query_tail);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].header("Host"), server_.host_port());

    // An empty keyword still sends one request, with nothing between word= and &pn.
    harvest("", 1);
    ASSERT_EQ(server_.request_count(), 11u);
    EXPECT_EQ(server_.requests()[10].target, request_path + query_head + "&pn=0" + query_tail);
}

TEST_F(HarvestKeyword, LeavesTheLockWhateverThePageCount) {
    pages[0] = result_page({});
    // Counts of 0 and -5 request nothing, so across the three runs only the count of 2 asks for
    // anything, at offsets 0 and 10; the lock must be free after each run.
    for (const int page_count : {0, -5, 2}) {
        harvest("k", page_count);
        ASSERT_TRUE(lock.try_lock()) << page_count;
        lock.unlock();
    }
    EXPECT_EQ(requested_offsets(), (std::vector<int>{0, 10}));
}

TEST_F(HarvestKeyword, SiteSeenOnAnEarlierPageGivesNoSecondRow) {
    pages[0] = result_page({"a.example.com"}, "<em>Shop</em> A");
    pages[20] = result_page({"a.example.com", "A.example.com"});
    // Offset 10 is the empty default page; the repeat of a.example.com on page 20 is skipped,
    // while A.example.com is listed.
    harvest("k", 3);
    // Letter case makes a different site.
    EXPECT_EQ(results.rows(),
              (std::vector<Row>{{"http://a.example.com/", "Shop A"}, {"http://A.example.com/", "Title"}}));

    // The set starts empty for every keyword.
    harvest("other", 1);
    // The second keyword gets page 0 again and lists a.example.com anew, making three sites in
    // all.
    EXPECT_EQ(results.sites().size(), 3u);
    EXPECT_EQ(results.sites().back(), "http://a.example.com/");
}

TEST_F(HarvestKeyword, PausedRequestsEveryPageAndRemembersSitesItSkipped) {
    // While paused, every page is still fetched and its sites are remembered without being listed,
    // so after the resume during page 20 only c.com is new.
    run_state.set(harvest::RunState::paused);
    pages[0] = result_page({"a.com"});
    pages[10] = result_page({"b.com"});
    pages[20] = result_page({"a.com", "b.com", "c.com"});
    // Search pressed again while the third page is on its way.
    on_request = [this](int offset) {
        if (offset == 20)
            run_state.set(harvest::RunState::running);
    };
    harvest("k", 3);
    EXPECT_EQ(requested_offsets(), (std::vector<int>{0, 10, 20}));
    EXPECT_EQ(results.sites(), (std::vector<std::string>{"http://c.com/"}));
}

TEST_F(HarvestKeyword, StoppedLeavesTheRestOfThePageAndGoesOnWithTheNext) {
    pages[0] = result_page({"a.com", "b.com", "c.com"});
    pages[10] = result_page({"b.com", "c.com"});
    // The first row listed stops the run, and the request for page 10 resumes it.
    results.on_add = [this] { run_state.set(harvest::RunState::stopped); };
    on_request = [this](int offset) {
        if (offset == 10)
            run_state.set(harvest::RunState::running);
    };
    harvest("k", 2);
    // b.com was met (and remembered) when the stop took effect; c.com was never reached.
    EXPECT_EQ(results.sites(), (std::vector<std::string>{"http://a.com/", "http://c.com/"}));
}

// The program ends during a run: a request under way is cancelled and a row's pause cut
// short rather than waited out, and nothing further is requested or listed.
TEST_F(HarvestKeyword, EndingTheRunCutsTheRequestOrThePauseUnderWay) {
    struct Case {
        const char* name;
        std::string first_page;
        bool first_page_ends_it; // else the second page's request, which is never answered
    };
    const Case cases[] = {{"request under way", result_page({}), false},
                          {"pause after a row", result_page({"a.com"}), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = server_.request_count();
        server_.set_handler([&](const RecordedRequest& request) {
            return offset_of(request) == 0 ? Reply::text(c.first_page, "text/html; charset=utf-8")
                                           : Reply::never_answer();
        });
        std::stop_source stop;
        std::promise<void> row_added;
        // The promise is fulfilled by the first row, which in the pause case is a.com from page 0.
        results.on_add = [&] { row_added.set_value(); };
        std::thread ender([&] {
            // The request case waits for its own first request; after that empty page the second,
            // unanswered request is under way when the stop comes, as the count of two requests
            // below shows.
            if (c.first_page_ends_it)
                row_added.get_future().wait();
            else
                server_.wait_for_request(before + 1);
            // Well inside the pause or the transfer.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            stop.request_stop();
        });
        harvest::RunSettings settings;
        // A ten-minute pause after each row, so finishing within ten seconds shows the pause was
        // cut short.
        settings.row_pause = harvest::Millis(600000);
        harvest::HarvestRun run{.run_state = run_state,
                                .result_lock = lock,
                                .results = results,
                                .context = {dir_.string(), settings},
                                .source = harvest_test::baidu_source(),
                                .service = harvest_test::service_at(server_.host_port())};
        run.stop = stop.get_token();
        const auto start = std::chrono::steady_clock::now();
        harvest::harvest_keyword("k", 5, run);
        ender.join();
        // Neither the pause nor the idle time-out of the silent request was waited out.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        // The pause case stops before page 10 is asked for; the request case stops during it,
        // having listed nothing from its empty page 0.
        EXPECT_EQ(server_.request_count() - before, c.first_page_ends_it ? 1u : 2u);
        EXPECT_EQ(results.take().size(), c.first_page_ends_it ? 1u : 0u);
        ASSERT_TRUE(lock.try_lock());
        lock.unlock();
        // The hook captures this iteration's promise by reference, so it is cleared before that
        // promise goes out of scope.
        results.on_add = nullptr;
    }
}

TEST_F(HarvestKeyword, ExclusionFileIsReadAfreshForEveryKeyword) {
    pages[0] = result_page({"www.a.com", utf8_bytes(u8"b.中国")});
    write_exclusions("zzz\r\nwww.a");
    harvest("k", 1);
    EXPECT_EQ(results.sites(), (std::vector<std::string>{gbk(u8"http://b.中国/")}));

    write_exclusions("\xEF\xBB\xBF"
                     "a.com\n\xE4\xB8\xAD\xE5\x9B\xBD\n\n"); // UTF-8 "中国", LF, a blank line
    harvest("k", 1);
    // The rewritten file, UTF-8 with a mark and a blank line, now excludes both sites, a.com by
    // its tail and 中国 after conversion to GBK, so no row is added.
    EXPECT_EQ(results.sites().size(), 1u);
}

struct FailingServerCase {
    const char* name;
    std::function<Reply(const RecordedRequest&)> reply;
};

class FailingServer : public HarvestKeyword, public testing::WithParamInterface<FailingServerCase> {};

TEST_P(FailingServer, AddsNothingAndGoesOnWithTheNextPage) {
    server_.set_handler(GetParam().reply);
    harvest("k", 2);
    EXPECT_TRUE(results.rows().empty());
    std::vector<int> offsets = requested_offsets();
    // std::unique drops only neighbouring repeats, which is how a redirect loop's requests for one
    // page arrive.
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end()); // redirects repeat a page
    EXPECT_EQ(offsets, (std::vector<int>{0, 10}));
}

const std::string full_entry = result_page({"cut.example.com"});

INSTANTIATE_TEST_SUITE_P(
    Replies, FailingServer,
    testing::Values(
        FailingServerCase{
            "NotFound",
            [](const RecordedRequest&) { return Reply::status(404, "Not Found", {}, "<h1>Not Found</h1>"); }},
        FailingServerCase{"ServerError",
                          [](const RecordedRequest&) { return Reply::status(500, "Internal Server Error"); }},
        FailingServerCase{"EmptyBody", [](const RecordedRequest&) { return Reply::text(""); }},
        FailingServerCase{"InvalidUtf8",
                          [](const RecordedRequest&) { return Reply::text("\xFF\xFE<a>1.&#160;\xC0</a>\x80\x81"); }},
        FailingServerCase{"ResetMidBody",
                          [](const RecordedRequest&) {
                              Reply reply = Reply::text(full_entry);
                              // bytes holds the head and then the page, so this cuts the
                              // connection 60 bytes into the page body.
                              reply.close_after = reply.bytes.size() - full_entry.size() + 60;
                              reply.reset = true;
                              return reply;
                          }},
        FailingServerCase{"RedirectLoop",
                          [](const RecordedRequest& request) { return Reply::redirect(request.target); }}),
    [](const testing::TestParamInfo<FailingServerCase>& case_info) { return case_info.param.name; });

TEST_F(HarvestKeyword, RefusedConnectionsAddNothing) {
    std::string closed_host;
    {
        // The server is destroyed at the end of the block, so its port no longer accepts
        // connections.
        FakeHttpServer gone;
        closed_host = gone.host_port();
    }
    harvest("k", 3, closed_host);
    EXPECT_TRUE(results.rows().empty());
    ASSERT_TRUE(lock.try_lock());
    lock.unlock();
}

} // namespace
