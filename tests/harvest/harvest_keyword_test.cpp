#include "harvest/harvest_keyword.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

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
            if (on_request)
                on_request(offset);
            const auto it = pages.find(offset);
            return Reply::text(it == pages.end() ? result_page({}) : it->second, "text/html; charset=utf-8");
        });
    }
    ~HarvestKeyword() override { std::filesystem::remove_all(dir_); }

    void write_exclusions(std::string_view bytes) {
        std::ofstream(dir_ / std::filesystem::path(u8"排除网址.txt"), std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    void harvest(const std::string& keyword, int page_count, std::string host = {}) {
        harvest::HarvestRun run{run_state,    lock, nullptr, results, host.empty() ? server_.host_port() : host,
                                dir_.string()};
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

    std::atomic<int> run_state{0};
    std::mutex lock;
    RecordingResults results;
    FakeHttpServer server_;
    std::filesystem::path dir_;
};

TEST_F(HarvestKeyword, RequestsEachPageAtItsOffsetWithTheEncodedKeyword) {
    harvest(gbk(u8"中a"), 10);
    const auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 10u);
    const std::string word = "%E4%B8%AD%61";
    EXPECT_EQ(requests[0].target, request_path + query_head + word + "&pn=0" + query_tail);
    EXPECT_EQ(requests[1].target, request_path + query_head + word + "&pn=10" + query_tail);
    EXPECT_EQ(requests[9].target, request_path + query_head + word + "&pn=90" + query_tail);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].header("Host"), server_.host_port());

    harvest("", 1);
    ASSERT_EQ(server_.request_count(), 11u);
    EXPECT_EQ(server_.requests()[10].target, request_path + query_head + "&pn=0" + query_tail);
}

TEST_F(HarvestKeyword, LeavesTheLockAndReturnsTheSlotWhateverThePageCount) {
    pages[0] = result_page({});
    const auto semaphore = platform::NamedSemaphore::open("harvest-test-work", 1, 1);
    ASSERT_TRUE(semaphore);
    for (const int page_count : {0, -5, 2}) {
        semaphore->acquire(); // as the dispatcher does before each keyword
        harvest::HarvestRun run{run_state, lock, semaphore, results, server_.host_port(), dir_.string()};
        harvest::harvest_keyword("k", page_count, run);
        EXPECT_EQ(semaphore->available(), 1) << page_count;
        ASSERT_TRUE(lock.try_lock()) << page_count;
        lock.unlock();
    }
    EXPECT_EQ(requested_offsets(), (std::vector<int>{0, 10}));
}

TEST_F(HarvestKeyword, SiteSeenOnAnEarlierPageGivesNoSecondRow) {
    pages[0] = result_page({"a.example.com"}, "<em>Shop</em> A");
    pages[20] = result_page({"a.example.com", "A.example.com"});
    harvest("k", 3);
    // Letter case makes a different site.
    EXPECT_EQ(results.rows(),
              (std::vector<Row>{{"http://a.example.com/", "Shop A"}, {"http://A.example.com/", "Title"}}));

    // The set starts empty for every keyword.
    harvest("other", 1);
    EXPECT_EQ(results.sites().size(), 3u);
    EXPECT_EQ(results.sites().back(), "http://a.example.com/");
}

TEST_F(HarvestKeyword, PausedRequestsEveryPageAndRemembersSitesItSkipped) {
    run_state = 1;
    pages[0] = result_page({"a.com"});
    pages[10] = result_page({"b.com"});
    pages[20] = result_page({"a.com", "b.com", "c.com"});
    // Search pressed again while the third page is on its way.
    on_request = [this](int offset) {
        if (offset == 20)
            run_state = 0;
    };
    harvest("k", 3);
    EXPECT_EQ(requested_offsets(), (std::vector<int>{0, 10, 20}));
    EXPECT_EQ(results.sites(), (std::vector<std::string>{"http://c.com/"}));
}

TEST_F(HarvestKeyword, StoppedLeavesTheRestOfThePageAndGoesOnWithTheNext) {
    pages[0] = result_page({"a.com", "b.com", "c.com"});
    pages[10] = result_page({"b.com", "c.com"});
    results.on_add = [this] { run_state = 2; };
    on_request = [this](int offset) {
        if (offset == 10)
            run_state = 0;
    };
    harvest("k", 2);
    // b.com was met (and remembered) when the stop took effect; c.com was never reached.
    EXPECT_EQ(results.sites(), (std::vector<std::string>{"http://a.com/", "http://c.com/"}));
}

TEST_F(HarvestKeyword, ExclusionFileIsReadAfreshForEveryKeyword) {
    pages[0] = result_page({"www.a.com", utf8_bytes(u8"b.中国")});
    write_exclusions("zzz\r\nwww.a");
    harvest("k", 1);
    EXPECT_EQ(results.sites(), (std::vector<std::string>{gbk(u8"http://b.中国/")}));

    write_exclusions("\xEF\xBB\xBF"
                     "a.com\n\xE4\xB8\xAD\xE5\x9B\xBD\n\n"); // UTF-8 "中国", LF, a blank line
    harvest("k", 1);
    EXPECT_EQ(results.sites().size(), 1u);
}

struct FailingServerCase {
    const char* name;
    std::function<Reply(const RecordedRequest&)> reply;
};

class FailingServer : public HarvestKeyword, public testing::WithParamInterface<FailingServerCase> {};

TEST_P(FailingServer, AddsNothingAndGoesOnWithTheNextPage) {
    server_.set_handler(GetParam().reply);
    const auto semaphore = platform::NamedSemaphore::open("harvest-test-failing", 1, 1);
    semaphore->acquire();
    harvest::HarvestRun run{run_state, lock, semaphore, results, server_.host_port(), dir_.string()};
    harvest::harvest_keyword("k", 2, run);
    EXPECT_TRUE(results.rows().empty());
    EXPECT_EQ(semaphore->available(), 1);
    std::vector<int> offsets = requested_offsets();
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
        FakeHttpServer gone;
        closed_host = gone.host_port();
    }
    harvest("k", 3, closed_host);
    EXPECT_TRUE(results.rows().empty());
    ASSERT_TRUE(lock.try_lock());
    lock.unlock();
}

} // namespace
