/*
 * Tests platform::perform, the HTTP transport, against a local FakeHttpServer that records the raw
 * head and body of each request it receives. The tests check the request head sent byte for byte
 * and the raw headers of the final answer with CRLF line ends. They also cover the optional cookie
 * store, redirect following and location resolution, plain HTTP through a proxy, what each kind of
 * failure returns, and cancelling a stalled transfer. request_to and host_line build a request
 * aimed at a server and the Host line that request is expected to carry.
 */
#include "platform/http_transport.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/http_redirect.h"
#include "support/fake_http_server.h"

namespace {

using test_support::FakeHttpServer;
using test_support::RecordedRequest;
using test_support::Reply;

// Sets only the target and the agent; verb, header lines and body keep the request's defaults,
// which the proxy test shows yield a plain GET.
platform::HttpRequest request_to(const FakeHttpServer& server, std::string path = "/") {
    platform::HttpRequest request;
    request.host = "127.0.0.1";
    request.port = server.port();
    request.object_path = std::move(path);
    request.agent = "TestAgent/1.0";
    return request;
}

// host_port gives "host:port", which is exactly the Host value the transport is expected to send.
std::string host_line(const FakeHttpServer& server) {
    return "Host: " + server.host_port() + "\r\n";
}

TEST(HttpTransport, SendsTheHeadExactlyAsBuilt) {
    FakeHttpServer server;
    struct Case {
        const char* name;
        std::string verb;
        std::vector<std::string> lines;
        bool send_body;
        std::string body;
        std::string expected_lines; // between the request line and Host
        std::string expected_after_host;
    };
    // The expected head keeps the given lines in order and drops the empty one. User-Agent comes
    // from `agent` unless a line already sets it, in any letter case. Host follows, and
    // Content-Length is added only when send_body is set, even with an empty body or on a GET.
    const std::vector<Case> cases = {
        {"get", "GET", {"Accept: */*", "X-One: 1"}, false, "", "Accept: */*\r\nX-One: 1\r\nUser-Agent: TestAgent/1.0\r\n",
         ""},
        // curl would drop an empty-valued line and add its own Accept; neither may happen.
        {"empty value kept, no accept added", "GET", {"X-Empty:", "", "X-Two: 2"}, false, "",
         "X-Empty:\r\nX-Two: 2\r\nUser-Agent: TestAgent/1.0\r\n", ""},
        {"own agent", "GET", {"user-agent: Mine", "accept: text/html"}, false, "",
         "user-agent: Mine\r\naccept: text/html\r\n", ""},
        // No Content-Type and no Expect of curl's own, also for a body past curl's 1 MiB mark.
        {"post", "POST", {"Accept: */*"}, true, "a=1&b=2", "Accept: */*\r\nUser-Agent: TestAgent/1.0\r\n",
         "Content-Length: 7\r\n"},
        {"large post", "POST", {"Accept: */*"}, true, std::string(2 << 20, 'x'),
         "Accept: */*\r\nUser-Agent: TestAgent/1.0\r\n", "Content-Length: 2097152\r\n"},
        {"get with body", "GET", {"Accept: */*"}, true, "k=v", "Accept: */*\r\nUser-Agent: TestAgent/1.0\r\n",
         "Content-Length: 3\r\n"},
        {"empty post", "POST", {"Accept: */*"}, true, "", "Accept: */*\r\nUser-Agent: TestAgent/1.0\r\n",
         "Content-Length: 0\r\n"},
    };
    // The index also selects the recorded request, since each case sends exactly one request in
    // order.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        auto request = request_to(server, "/Path/x?q=1&r=%41");
        request.verb = c.verb;
        request.header_lines = c.lines;
        request.send_body = c.send_body;
        request.body = c.body;
        const auto response = platform::perform(request);
        const auto recorded = server.wait_for_request(i);
        ASSERT_TRUE(recorded);
        // The target is sent unchanged, "%41" included. For "post" the whole head is "POST
        // /Path/x?q=1&r=%41 HTTP/1.1", then Accept, User-Agent, Host and "Content-Length: 7", each
        // ending in CRLF, then an empty line.
        EXPECT_EQ(recorded->raw_head, c.verb + " /Path/x?q=1&r=%41 HTTP/1.1\r\n" + c.expected_lines +
                                          host_line(server) + c.expected_after_host + "\r\n");
        // Sizes are compared first, and the content then through EXPECT_TRUE, so a 2 MiB mismatch
        // is reported without printing both bodies.
        EXPECT_EQ(recorded->body.size(), c.body.size());
        EXPECT_TRUE(recorded->body == c.body);
        EXPECT_TRUE(response.completed);
        EXPECT_EQ(response.body, "OK");
    }
    // With one connection per request, the connection count equals the number of cases.
    EXPECT_EQ(server.connection_count(), cases.size()) << "every request opens a connection of its own";
}

// Raw headers are expected with CRLF line ends even when the server used bare LF. A 100 Continue
// before the final answer is left out, and a 6000-byte header value arrives whole.
TEST(HttpTransport, RawHeadersOfTheFinalAnswerWithCrLf) {
    const std::string long_value(6000, 'v');
    FakeHttpServer server([&](const RecordedRequest& r) {
        if (r.target == "/lf")
            return Reply::raw("HTTP/1.1 200 OK\nX-A: 1\nContent-Length: 2\n\nhi");
        if (r.target == "/interim")
            return Reply::raw("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi");
        return Reply::raw("HTTP/1.1 200 OK\r\nX-Long: " + long_value +
                          "\r\nSet-Cookie: late=1\r\nContent-Length: 2\r\n\r\nhi");
    });
    struct Case {
        std::string path, expected;
    };
    for (const Case& c : std::vector<Case>{
             {"/lf", "HTTP/1.1 200 OK\r\nX-A: 1\r\nContent-Length: 2\r\n\r\n"},
             {"/interim", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n"},
             {"/long",
              "HTTP/1.1 200 OK\r\nX-Long: " + long_value + "\r\nSet-Cookie: late=1\r\nContent-Length: 2\r\n\r\n"},
         }) {
        SCOPED_TRACE(c.path);
        const auto response = platform::perform(request_to(server, c.path));
        EXPECT_TRUE(response.completed);
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.raw_headers, c.expected);
        EXPECT_EQ(response.body, "hi");
    }
}

// Requests go out in the order /set, /set, /hop, /landing, /plain, which fixes the indexes passed
// to wait_for_request.
TEST(HttpTransport, CookieStoreIsUsedOnlyWhenGiven) {
    platform::CookieStore store;
    FakeHttpServer server([](const RecordedRequest& r) {
        if (r.target == "/set")
            return Reply::status(200, "OK", {{"Set-Cookie", "a=1; path=/"}, {"set-cookie", "b=2"}});
        if (r.target == "/hop")
            return Reply::status(302, "Found", {{"Set-Cookie", "c=3"}, {"Location", "/landing"}});
        return Reply::text("plain");
    });
    auto without_store = request_to(server, "/set");
    platform::perform(without_store);
    // The first request had no store, so its Set-Cookie lines were not kept anywhere.
    EXPECT_EQ(store.header_for("127.0.0.1", "/"), "");

    auto with_store = request_to(server, "/set");
    with_store.cookie_store = &store;
    platform::perform(with_store);
    // Both Set-Cookie lines are taken, whatever the letter case of the header name.
    EXPECT_EQ(store.header_for("127.0.0.1", "/"), "a=1; b=2");

    // A cookie set on a redirect answer goes along with the redirected request.
    with_store.object_path = "/hop";
    platform::perform(with_store);
    const auto landing = server.wait_for_request(3);
    ASSERT_TRUE(landing);
    EXPECT_EQ(landing->target, "/landing");
    // The cookie from the 302 is already sent on the redirected request, after the two stored
    // earlier.
    EXPECT_EQ(landing->header("Cookie"), "a=1; b=2; c=3");
    // The Cookie line comes last in the head, after Host.
    EXPECT_TRUE(landing->raw_head.ends_with("Cookie: a=1; b=2; c=3\r\n\r\n"));

    auto again_without = request_to(server, "/plain");
    platform::perform(again_without);
    const auto plain = server.wait_for_request(4);
    ASSERT_TRUE(plain);
    // The store still holds cookies, but a request without it sends none.
    EXPECT_FALSE(plain->header("Cookie"));
}

TEST(CookieStore, MatchesHostPathAndExpiry) {
    platform::CookieStore store;
    store.store("www.example.com", "host", "1");
    store.store("www.example.com", "dom", "2; Domain=.Example.com; Path=/");
    store.store("www.example.com", "deep", "3; path=/docs");
    store.store("www.example.com", "gone", "4; max-age=0");
    store.store("www.example.com", "old", "5; expires=Thu, 01 Jan 1970 00:00:00 GMT");
    store.store("www.example.com", "future", "6; expires=Fri, 01 Jan 2100 00:00:00 GMT");
    store.store("www.example.com", "foreign", "7; domain=other.com");
    store.store("www.example.com", "", "bare");
    struct Case {
        const char* host;
        const char* path;
        const char* expected;
    };
    for (const Case& c : std::vector<Case>{
             {"www.example.com", "/", "host=1; dom=2; future=6; bare"},
             {"www.example.com", "/docs/a", "deep=3; host=1; dom=2; future=6; bare"},
             {"www.example.com", "/docsx", "host=1; dom=2; future=6; bare"},
             {"example.com", "/", "dom=2"},
             {"a.example.com", "/", "dom=2"},
             {"badexample.com", "/", ""},
             {"other.com", "/", ""},
         }) {
        SCOPED_TRACE(std::string(c.host) + c.path);
        EXPECT_EQ(store.header_for(c.host, c.path), c.expected);
    }
    // Same name, domain and path replaces; an expired one removes.
    store.store("www.example.com", "host", "9");
    // A domain of example.com counts as the same domain as .Example.com, so this removes "dom".
    // The replaced "host" now comes after the other cookies.
    store.store("www.example.com", "dom", "x; domain=example.com; max-age=-1");
    EXPECT_EQ(store.header_for("www.example.com", "/"), "future=6; bare; host=9");
    store.clear();
    EXPECT_EQ(store.header_for("www.example.com", "/"), "");
}

// A 302 to a POST is followed as a GET with no body, and the Content-Length line given in
// header_lines is dropped. The relative location "../c?x=1#frag" from /a/b/post302 becomes
// /a/c?x=1, without the fragment. A 307 keeps the POST and its body, and here uses a
// scheme-relative location.
TEST(HttpTransport, FollowsRedirects) {
    FakeHttpServer server([](const RecordedRequest& r) {
        if (r.target == "/a/b/post302")
            return Reply::redirect("../c?x=1#frag", 302);
        if (r.target == "/a/b/post307")
            return Reply::redirect("//" + *r.header("Host") + "/kept", 307);
        if (r.target == "/loop")
            return Reply::redirect("/loop");
        return Reply::text("landed " + r.method + " " + r.target + " " + r.body);
    });
    auto post = request_to(server, "/a/b/post302");
    post.verb = "POST";
    post.header_lines = {"Accept: */*", "Content-Length: 3"};
    post.send_body = true;
    post.body = "abc";
    auto response = platform::perform(post);
    EXPECT_EQ(response.body, "landed GET /a/c?x=1 ");
    auto second = server.wait_for_request(1);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->header("Content-Length")) << second->raw_head;

    post.object_path = "/a/b/post307";
    response = platform::perform(post);
    EXPECT_EQ(response.body, "landed POST /kept abc");

    // With following turned off, the 307 itself comes back, its Location header included in
    // raw_headers.
    post.follow_redirects = false;
    response = platform::perform(post);
    EXPECT_EQ(response.status, 307);
    EXPECT_NE(response.raw_headers.find("Location: "), std::string::npos);

    // A loop ends after the limit with the last redirect answer.
    const std::size_t before = server.request_count();
    auto loop = request_to(server, "/loop");
    loop.max_redirects = 5;
    response = platform::perform(loop);
    EXPECT_TRUE(response.completed);
    EXPECT_EQ(response.status, 302);
    // Six requests reach the server: the first plus five followed redirects. The last answer is
    // still a 302.
    EXPECT_EQ(server.request_count() - before, 6u);
}

// The base is site.com port 81, either plain or secure. The expected results show scheme and host
// lowercased, 443 for https, user info dropped, and "/" put before a bare query. A scheme-relative
// location keeps the base's security, and a space is escaped as %20. A query-only location keeps
// the base path, and dot segments stop at the root. Other schemes, a port above 65535 or an empty
// host make the location unfollowable, and IPv6 brackets are removed.
TEST(HttpRedirect, ResolvesLocations) {
    struct Case {
        bool secure;
        const char* path;
        const char* location;
        bool followed;
        bool to_secure = false;
        const char* host = "";
        int port = 0;
        const char* object_path = "";
    };
    for (const Case& c : std::vector<Case>{
             {false, "/a/b?q", "HTTPS://Other.COM/x", true, true, "other.com", 443, "/x"},
             {false, "/a/b", "http://user@h.com:8080?y", true, false, "h.com", 8080, "/?y"},
             {true, "/a/b", "//cdn.com/z", true, true, "cdn.com", 443, "/z"},
             {false, "/a/b", "/root path", true, false, "site.com", 81, "/root%20path"},
             {false, "/a/b?q", "?only", true, false, "site.com", 81, "/a/b?only"},
             {false, "/a/b/c", "../../../d/./e", true, false, "site.com", 81, "/d/e"},
             {false, "/a/b", "ftp://x.com/", false},
             {false, "/a/b", "javascript:void(0)", false},
             {false, "/a/b", "http://h.com:99999/", false},
             {false, "/a/b", "http:///nohost", false},
             {false, "/a/b", "http://[::1]:8/v6", true, false, "::1", 8, "/v6"},
         }) {
        SCOPED_TRACE(c.location);
        const auto target = platform::resolve_redirect(c.secure, "site.com", 81, c.path, c.location);
        ASSERT_EQ(target.has_value(), c.followed);
        if (!target)
            continue;
        EXPECT_EQ(target->secure, c.to_secure);
        EXPECT_EQ(target->host, c.host);
        EXPECT_EQ(target->port, c.port);
        EXPECT_EQ(target->object_path, c.object_path);
    }
    // The location is trimmed of surrounding spaces and its fragment; a status that is not a
    // redirect gives no location even when one is present.
    EXPECT_EQ(platform::redirect_location(301, "HTTP/1.1 301 X\r\nlocation:  /n#f \r\n\r\n"), "/n");
    EXPECT_FALSE(platform::redirect_location(200, "HTTP/1.1 200 X\r\nLocation: /n\r\n\r\n"));
}

// Through a proxy the request line carries the whole URL. No User-Agent is sent because `agent` is
// left empty.
TEST(HttpTransport, ProxyServesPlainHttpWithTheWholeUrl) {
    FakeHttpServer proxy;
    platform::HttpRequest request;
    request.host = "example.invalid";
    request.port = 8081;
    request.object_path = "/p?q=1";
    request.header_lines = {"Accept: */*"};
    request.proxy = proxy.host_port();
    const auto response = platform::perform(request);
    EXPECT_EQ(response.body, "OK");
    const auto recorded = proxy.wait_for_request(0);
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->raw_head,
              "GET http://example.invalid:8081/p?q=1 HTTP/1.1\r\nAccept: */*\r\nHost: example.invalid:8081\r\n\r\n");
}

// A request counts as completed once a head has arrived. The body then holds what came before a
// reset, a close or the 300 ms idle time-out, and a 404 completes like any other answer. No answer
// at all, or one that is not HTTP, does not complete and leaves raw_headers empty.
TEST(HttpTransport, FailuresEndWithWhatArrived) {
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n";
    FakeHttpServer server([&](const RecordedRequest& r) {
        Reply reply = Reply::raw(head + std::string(1000, 'b'));
        if (r.target == "/reset") {
            reply.close_after = head.size() + 10;
            reply.reset = true;
        } else if (r.target == "/close") {
            reply.close_after = head.size() + 20;
        } else if (r.target == "/stall") {
            reply.bytes = head + "partial";
            reply.hold_open = true;
        } else if (r.target == "/silent") {
            return Reply::never_answer();
        } else if (r.target == "/garbage") {
            return Reply::raw("NOT HTTP AT ALL\r\n\r\n");
        } else if (r.target == "/404") {
            return Reply::status(404, "Not Found", {}, "missing");
        }
        return reply;
    });
    struct Case {
        std::string path;
        bool completed;
        std::string body;
    };
    for (const Case& c : std::vector<Case>{
             {"/reset", true, std::string(10, 'b')},
             {"/close", true, std::string(20, 'b')},
             {"/stall", true, "partial"},
             {"/silent", false, ""},
             {"/garbage", false, ""},
             {"/404", true, "missing"},
         }) {
        SCOPED_TRACE(c.path);
        auto request = request_to(server, c.path);
        request.idle_timeout = std::chrono::milliseconds(300);
        const auto response = platform::perform(request);
        EXPECT_EQ(response.completed, c.completed);
        EXPECT_EQ(response.body, c.body);
        if (!c.completed) {
            EXPECT_EQ(response.raw_headers, "");
        }
    }

    // The server is destroyed at the end of the block, so its port is closed when the request is
    // sent.
    int closed_port;
    {
        FakeHttpServer gone;
        closed_port = gone.port();
    }
    platform::HttpRequest refused;
    refused.host = "127.0.0.1";
    refused.port = closed_port;
    const auto response = platform::perform(refused);
    EXPECT_FALSE(response.completed);
    EXPECT_EQ(response.body, "");
}

TEST(HttpTransport, CancelAbortsAStalledTransfer) {
    FakeHttpServer server([](const RecordedRequest&) { return Reply::never_answer(); });
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    auto request = request_to(server);
    request.cancel = cancel;
    // The flag is set from another thread only once the server holds the request, so the cancel
    // hits a transfer already waiting.
    std::thread canceller([&] {
        server.wait_for_request(0);
        *cancel = true;
    });
    // Without the cancel this would wait for the 30 s idle time-out.
    const auto response = platform::perform(request);
    canceller.join();
    EXPECT_FALSE(response.completed);
}

} // namespace
