#pragma once

// One synchronous HTTP exchange over libcurl (easy interface, one handle per call, no
// connection reuse). The caller builds the request line parts and the header block; the
// transport sends them as given and reports the body and the raw header block of the
// final response. A process-wide cookie store of ours stands in for the system one.

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Cookies kept for the life of the process, shared by every request that asks for it.
// Thread-safe.
class CookieStore {
public:
    // Stores a cookie for `host`: `data` is the value followed by any attributes
    // ("1; path=/; expires=..."), as a Set-Cookie line carries it after "name=".
    void store(std::string_view host, std::string_view name, std::string_view data);
    // The Cookie header value for a request to `host` and `path` ("a=1; b=2"), or empty.
    std::string header_for(std::string_view host, std::string_view path) const;
    void clear();

private:
    struct Cookie {
        std::string host, name, value, path;
    };
    mutable std::mutex mutex_;
    std::vector<Cookie> cookies_;
};

// The store every request with cookie handling on uses.
CookieStore& process_cookie_store();

struct HttpRequest {
    std::string verb = "GET";        // request-line verb as sent
    bool secure = false;             // https
    std::string host;                // lower-case host without port
    int port = 80;
    std::string object_path = "/";   // path and query as sent on the request line
    std::string agent;               // sent as "User-Agent: " unless header_block has that line
    std::string header_block;        // header lines joined by CR LF, sent as they stand, in order
    bool send_body = false;
    std::string body;
    std::string proxy;               // empty: direct connection
    bool proxy_for_https = false;    // false: the proxy serves plain HTTP only
    bool follow_redirects = true;
    CookieStore* cookie_store = nullptr; // null: no stored cookie is sent and none is stored
    std::shared_ptr<const std::atomic<bool>> cancel; // when it turns true the transfer is aborted
    std::chrono::seconds connect_timeout{60};
    std::chrono::seconds idle_timeout{30}; // receiving nothing this long ends the transfer
};

struct HttpResponse {
    bool completed = false;      // a response head arrived
    std::string body;            // whatever arrived, also after a failure mid-body
    std::string raw_headers;     // status line and header lines of the final response, each + CR LF
    std::string wire_request;    // the request head as sent, for tests
};

HttpResponse perform(const HttpRequest& request);

// curl_global_init, once per process; perform() calls it itself.
void init_http();

} // namespace platform
