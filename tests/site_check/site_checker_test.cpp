// The check against loopback sites (servers on 127.0.0.x stand for several hosts): what
// each kind of answer becomes, redirects, one connection at a time to a host and its reuse,
// the limits on a body and on time, and a stop.

#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <thread>

#include "site_check/check_texts.h"
#include "site_check/site_checker.h"
#include "support/fake_http_server.h"
#include "support/fault_replies.h"

namespace {

using site_check::SiteCheck;
using test_support::FakeHttpServer;
using test_support::RecordedRequest;
using test_support::Reply;
namespace texts = site_check::texts;

// Every address's check, by address.
std::map<std::string, SiteCheck> check_all(const std::vector<std::string>& addresses,
                                           site_check::CheckSettings settings = {}) {
    // Keyed by address, so two equal addresses in the list would share one entry.
    std::map<std::string, SiteCheck> checks;
    // The map is read only after run returns, so every report these tests check must have arrived
    // by then.
    site_check::SiteChecker checker(settings);
    // The index given to the callback points into the list passed to run, and the check must carry
    // that same address back.
    checker.run(addresses, [&](std::size_t index, SiteCheck check) {
        EXPECT_EQ(check.address, addresses[index]);
        checks[addresses[index]] = std::move(check);
    });
    return checks;
}

// The total limit of 1500 ms ends before the 2000 ms connect limit, so a server that never answers
// is cut off by the total one.
site_check::CheckSettings short_limits() {
    site_check::CheckSettings settings;
    settings.connect_timeout = std::chrono::milliseconds(2000);
    settings.total_timeout = std::chrono::milliseconds(1500);
    return settings;
}

TEST(SiteChecker, EachKindOfAnswerBecomesAStatusAndAPlainTitle) {
    // Anything but the home page gets other text, so the expected title proves the checker fetched
    // "/" and not the path it was given.
    FakeHttpServer site([](const RecordedRequest& request) {
        if (request.target != "/")
            return Reply::text("not the home page");
        return Reply::text("<html><head><title>&lt;b&gt;x&lt;/b&gt;</title>"
                           "<meta name=generator content=\"WordPress 6.4\"></head>"
                           "<body>京ICP备12345678号-1</body></html>");
    }, 2);
    // A 404 still yields its title, but the site does not count as reachable.
    FakeHttpServer missing([](const RecordedRequest&) { return Reply::status(404, "Not Found", {}, "<title>无</title>"); }, 3);
    FakeHttpServer silent([](const RecordedRequest&) { return Reply::never_answer(); }, 4);
    FakeHttpServer endless([](const RecordedRequest&) { return test_support::endless_body(); }, 5);
    // A head of 1 << 20 bytes, one mebibyte, is expected to be rejected as a bad answer.
    FakeHttpServer big_head([](const RecordedRequest&) { return test_support::big_head("<title>t</title>", 1 << 20); }, 6);
    // The connection breaks while the head is still arriving, before any status could be read.
    FakeHttpServer reset([](const RecordedRequest&) { return test_support::reset_in_head("<title>t</title>", 5); }, 7);
    // The first chunk is 5 bytes, but the next size line "ZZ" is not hex; the status was already
    // read, so the check still reports 200.
    FakeHttpServer lying([](const RecordedRequest&) { return test_support::chunked("5\r\n<titl\r\nZZ\r\nnever\r\n"); }, 8);
    FakeHttpServer bad_bytes([](const RecordedRequest&) { return Reply::text("<title>\xFF\xFE\x80 ok</title>"); }, 9);

    // An address where nothing listens, to get a refused connection.
    const std::string refused = "http://" + test_support::refusing_host_port() + "/";
    // The ftp address is turned down before any connection is made.
    const auto checks = check_all({site.url("/some/page"), missing.url(), silent.url(), endless.url(), big_head.url(),
                                   reset.url(), lying.url(), bad_bytes.url(), refused, "ftp://x.example/"},
                                  short_limits());
    // Ten different addresses must give ten entries; fewer means a check went unreported.
    ASSERT_EQ(checks.size(), 10u);

    const SiteCheck& ok = checks.at(site.url("/some/page"));
    EXPECT_EQ(ok.status, "200");
    EXPECT_TRUE(ok.reachable());
    // The final address is the home page, not the path asked for.
    EXPECT_EQ(ok.final_url, site.url("/"));
    EXPECT_EQ(ok.title, "<b>x</b>");
    EXPECT_EQ(ok.program, "WordPress 6.4");
    EXPECT_EQ(ok.icp, "京ICP备12345678号-1");
    EXPECT_GE(ok.response_ms, 0);
    EXPECT_GT(ok.checked_at_ms, 0);
    // One request only: the given path is never fetched besides the home page.
    ASSERT_EQ(site.request_count(), 1u);
    const RecordedRequest home = *site.wait_for_request(0);
    EXPECT_EQ(home.target, "/");
    // The request must look like a browser's and ask for Chinese first.
    EXPECT_NE(home.header("User-Agent").value_or("").find("Mozilla/5.0"), std::string::npos);
    EXPECT_EQ(home.header("Accept-Language").value_or(""), "zh-CN,zh;q=0.9");

    EXPECT_EQ(checks.at(missing.url()).status, "404");
    EXPECT_FALSE(checks.at(missing.url()).reachable());
    EXPECT_EQ(checks.at(missing.url()).title, "无");
    EXPECT_EQ(checks.at(silent.url()).status, texts::TIMEOUT);
    // A timed-out check has no response time, marked by -1.
    EXPECT_EQ(checks.at(silent.url()).response_ms, -1);
    // An endless body is read to its first 512 KB: the site answered.
    EXPECT_EQ(checks.at(endless.url()).status, "200");
    EXPECT_EQ(checks.at(big_head.url()).status, texts::BAD_ANSWER);
    EXPECT_EQ(checks.at(reset.url()).status, texts::BROKEN);
    // The head arrived before the body lied: the site answered.
    EXPECT_EQ(checks.at(lying.url()).status, "200");
    // Bytes that are neither UTF-8 nor GB18030 become characters still: a plain, valid title.
    const std::string& odd = checks.at(bad_bytes.url()).title;
    EXPECT_TRUE(odd.ends_with(" ok")) << odd;
    // Decoding as UTF-8 and encoding back gives the same bytes only when the title is valid UTF-8.
    EXPECT_EQ(QString::fromUtf8(odd.data(), static_cast<qsizetype>(odd.size())).toStdString(), odd);
    EXPECT_EQ(checks.at(refused).status, texts::REFUSED);
    EXPECT_EQ(checks.at("ftp://x.example/").status, texts::NOT_AN_ADDRESS);
}

// The site redirects "/" with a relative 301 to "/step1", which sends an absolute address on
// another host; the loop server starts a chain that never ends and must stop at the limit.
TEST(SiteChecker, RedirectsAreFollowedToTheirEndUpToFive) {
    FakeHttpServer target([](const RecordedRequest&) { return Reply::text("<title>there</title>"); }, 3);
    FakeHttpServer site([&](const RecordedRequest& request) {
        if (request.target == "/")
            return Reply::redirect("/step1", 301);
        if (request.target == "/step1")
            return Reply::redirect(target.url("/end"));
        // /loop/N goes on forever.
        const int n = std::stoi(request.target.substr(6));
        return Reply::redirect("/loop/" + std::to_string(n + 1));
    }, 2);
    // The loop begins on another host, so the redirect limit counts hops across hosts.
    FakeHttpServer loop([&](const RecordedRequest& request) {
        if (request.target == "/")
            return Reply::redirect(site.url("/loop/1"));
        return Reply::text("never here");
    }, 4);

    const auto checks = check_all({site.url(), loop.url()});
    const SiteCheck& moved = checks.at(site.url());
    EXPECT_EQ(moved.status, "200");
    EXPECT_EQ(moved.final_url, target.url("/end"));
    EXPECT_EQ(moved.title, "there");
    EXPECT_EQ(checks.at(loop.url()).status, texts::TOO_MANY_REDIRECTS);
}

TEST(SiteChecker, OneConnectionAtATimeToAHostAndOneFetchForASite) {
    // Several sites on one host (one address, several ports): their requests never overlap,
    // while the other host's are made beside them. Each handler holds its request a while
    // and counts how many of its host's are held at once.
    struct Host {
        std::atomic<int> held{0};
        std::atomic<int> most{0};
    };
    Host hosts[2];
    // The handler counts its host's requests held at once and keeps the highest count in most; the
    // 30 ms sleep makes any overlap last long enough to be counted.
    const auto hold = [](Host& host) {
        return [&host](const RecordedRequest&) {
            const int now = ++host.held;
            // On failure compare_exchange_weak reloads seen, so the loop ends once most is at
            // least now; with most at 1 and now at 2, most becomes 2.
            for (int seen = host.most; now > seen && !host.most.compare_exchange_weak(seen, now);) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            --host.held;
            return Reply::text("<title>k</title>");
        };
    };
    std::vector<std::unique_ptr<FakeHttpServer>> servers;
    std::vector<std::string> addresses;
    // Four servers per host on two hosts: eight servers and sixteen addresses.
    for (int i = 0; i < 4; ++i)
        for (int h = 0; h < 2; ++h) {
            servers.push_back(std::make_unique<FakeHttpServer>(hold(hosts[h]), 2 + h));
            addresses.push_back(servers.back()->url("/a"));
            addresses.push_back(servers.back()->url("/b")); // the same site: not fetched again
        }
    site_check::CheckSettings settings;
    // Sixteen at once would let every address run together, so any one-at-a-time order seen on a
    // host comes from the per-host rule.
    settings.concurrency = 16;
    std::vector<std::string> statuses(addresses.size());
    site_check::SiteChecker checker(settings);
    checker.run(addresses, [&](std::size_t index, const SiteCheck& check) { statuses[index] = check.status; });
    EXPECT_EQ(statuses, std::vector<std::string>(addresses.size(), "200"));
    // Each server is asked once although two of the addresses name it.
    for (const auto& server : servers)
        EXPECT_EQ(server->request_count(), 1u);
    // A most of 1 means no two requests to a host were ever held together.
    EXPECT_EQ(hosts[0].most, 1);
    EXPECT_EQ(hosts[1].most, 1);
}

TEST(SiteChecker, AStopEndsEveryTransferAtOnce) {
    FakeHttpServer silent([](const RecordedRequest&) { return Reply::never_answer(); }, 2);
    FakeHttpServer other([](const RecordedRequest&) { return Reply::never_answer(); }, 3);
    site_check::CheckSettings settings;
    // Ten minutes is far beyond the test's run, so only the stop can end these transfers.
    settings.total_timeout = std::chrono::minutes(10);
    site_check::SiteChecker checker(settings);
    // The stop comes only after both servers hold a request, so both transfers are in flight when
    // it lands.
    std::thread stopper([&] {
        silent.wait_for_request(0);
        other.wait_for_request(0);
        checker.stop();
    });
    std::size_t told = 0;
    // The third address is the first one's site, so it shares that fetch instead of making
    // another.
    checker.run({silent.url(), other.url(), silent.url("/2")}, [&](std::size_t, const SiteCheck&) { ++told; });
    stopper.join();
    // A stopped check is reported to no one, not even as cancelled.
    EXPECT_EQ(told, 0u);
    EXPECT_EQ(silent.request_count(), 1u);
}

TEST(SiteChecker, AStopWhileTheTransfersOutrunTheReadingTellsNoMore) {
    // Loopback hosts where nothing listens refuse at once: their answers end far faster
    // than this reader takes them, so the transfers wait for room when it stops.
    const FakeHttpServer server;
    std::vector<std::string> addresses;
    for (int host = 10; host < 250; ++host)
        addresses.push_back("http://127.0.0." + std::to_string(host) + ":" + std::to_string(server.port()) + "/");
    site_check::SiteChecker checker;
    std::size_t told = 0;
    // The first report sleeps 300 ms, letting the others finish and queue, then stops; any later
    // report would raise told past 1.
    checker.run(addresses, [&](std::size_t, const SiteCheck& check) {
        EXPECT_EQ(check.status, texts::REFUSED);
        if (++told > 1)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        checker.stop();
    });
    // Exactly one report: nothing queued during the sleep came out after the stop.
    EXPECT_EQ(told, 1u);
}

} // namespace
