#pragma once

// One synchronous HTTP exchange over libcurl (easy interface, one handle per call, no
// connection reuse). The caller builds the request line parts and the header block; the
// transport sends them as given and reports the body and the raw header block of the
// final response. A process-wide cookie store of ours stands in for the system one.
//
// The request head on the wire is exactly: "<verb> <object_path> HTTP/1.1", the
// `header_lines` in their order (empty ones left out), then our own lines in this order:
//   User-Agent: <agent>        unless a line is a User-Agent line or the agent is empty
//   Host: <host>[:<port>]      unless a line is a Host line; the port when not the default
//   Content-Length: <n>        when a body is sent, unless a line is a Content-Length line
//   Cookie: <from the store>   when a store is given and holds cookies for the host and path
// and nothing else: none of curl's own defaults (Accept, Expect, Proxy-Connection, ...).
// Through a proxy for plain HTTP the request target is the absolute URL.
//
// Redirects (301, 302, 303, 307, 308 with a Location) are followed, up to 20, each on a
// fresh connection with the same header lines; 301/302/303 turn any verb but GET/HEAD
// into a GET without body. A redirect from https to plain http is not followed. Past the
// limit, or when following is off, the redirect answer itself is the result. With a
// cookie store, every Set-Cookie of every answer, redirects included, is stored for the
// host that sent it, and each hop sends what the store holds for its host and path.
//
// A body limit ends the transfer as soon as the body passes it: the answer is then a
// failure with no body, and its cookies are not stored.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Cookies kept for the life of the process, shared by every request that asks for it.
// Thread-safe. It keeps what a browser needs to decide which cookie goes where: host
// or domain, path and expiry; the secure and HttpOnly attributes are not honoured.
class CookieStore {
public:
    // Stores a cookie for `host`: `data` is the value followed by any attributes
    // ("1; path=/; expires=..."), as a Set-Cookie line carries it after "name=".
    // A cookie already expired removes the stored one of the same name, domain and path.
    void store(std::string_view host, std::string_view name, std::string_view data);
    // The Cookie header value for a request to `host` and `path` ("a=1; b=2"), or empty.
    // Longer paths first, then in the order stored.
    std::string header_for(std::string_view host, std::string_view path) const;
    void clear();

private:
    struct Cookie {
        std::string host, name, value, path;
        bool domain = false; // host is a domain: sub-domains match too
        std::chrono::system_clock::time_point expires = std::chrono::system_clock::time_point::max();
    };
    mutable std::mutex mutex_;
    std::vector<Cookie> cookies_;
};

// The store every request with cookie handling on uses.
CookieStore& process_cookie_store();

// The idle time-out a request starts with: 30 s, the Windows client's receive time-out.
// Only tests change it, to stall routines that build their requests themselves without
// waiting 30 s; the program never does.
std::chrono::milliseconds default_idle_timeout();
void set_default_idle_timeout(std::chrono::milliseconds timeout);

struct HttpRequest {
    std::string verb = "GET"; // request-line verb as sent
    bool secure = false;      // https
    std::string host;         // lower-case host without port
    int port = 80;
    std::string object_path = "/"; // path and query as sent on the request line
    std::string agent;             // sent as "User-Agent: " unless header_lines has that line
    std::vector<std::string> header_lines; // without line breaks, sent as they stand, in order
    bool send_body = false;
    std::string body;
    std::string proxy;            // empty: direct connection
    bool proxy_for_https = false; // false: the proxy serves plain HTTP only
    bool follow_redirects = true;
    CookieStore* cookie_store = nullptr;             // null: no stored cookie is sent and none is stored
    std::shared_ptr<const std::atomic<bool>> cancel; // when it turns true the transfer is aborted
    std::chrono::seconds connect_timeout{60};
    // Receiving (or sending) nothing this long once connected ends the transfer with what
    // has arrived. Checked about once a second.
    std::chrono::milliseconds idle_timeout = default_idle_timeout();
    int max_redirects = 20;
    std::size_t body_limit = 0; // most body bytes taken from one answer; 0: no limit
};

struct HttpResponse {
    bool completed = false; // a response head arrived
    int status = 0;         // status code of the final response, 0 without one
    std::string body;       // whatever arrived, also after a failure mid-body
    // Status line and header lines of the final response, each ending in CR LF, then the
    // empty line that ends the head (CR LF), as the server sent them (bare LF made CR LF).
    std::string raw_headers;
    std::string final_url;    // the address of the last request sent
    // The Location of each redirect followed (trimmed, fragment removed), in order.
    std::vector<std::string> redirects;
    std::string error;      // libcurl's error text of the last exchange; empty when it ended well
    bool too_large = false; // the body passed the request's limit; `body` is then empty
};

HttpResponse perform(const HttpRequest& request);

// curl_global_init, once per process; perform() calls it itself.
void init_http();

} // namespace platform
