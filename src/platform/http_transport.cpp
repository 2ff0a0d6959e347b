#include "platform/http_transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>

#include "platform/http_redirect.h"
#include "platform/http_text.h"
#include "platform/socket_io.h"

namespace platform {

namespace {

using http_text::starts_with_ignore_case;

template <typename Lines> bool block_has(const Lines& lines, std::string_view name_with_colon) {
    for (std::string_view line : lines)
        if (starts_with_ignore_case(line, name_with_colon))
            return true;
    return false;
}

// curl reads "Name:" with an empty value as "drop this header" and drops a line without
// a colon; "Name;" is its spelling of a header sent with an empty value.
std::string as_curl_header(std::string_view line) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::string(line);
    const std::string_view value = line.substr(colon + 1);
    if (value.find_first_not_of(" \t") == std::string_view::npos)
        return std::string(line.substr(0, colon)) + ";";
    return std::string(line);
}

class HeaderList {
public:
    ~HeaderList() { curl_slist_free_all(list_); }
    void add(const std::string& line) {
        if (curl_slist* grown = curl_slist_append(list_, line.c_str()))
            list_ = grown;
    }
    curl_slist* get() const { return list_; }

private:
    curl_slist* list_ = nullptr;
};

using Clock = std::chrono::steady_clock;

struct Transfer {
    CURL* curl = nullptr;
    HttpResponse response;
    bool head_done = false;
    const std::atomic<bool>* cancel = nullptr;
    std::chrono::milliseconds idle_timeout{0};
    std::size_t body_limit = 0;
    bool connected = false;
    Clock::time_point last_activity;
    curl_off_t uploaded = 0;
    std::uint64_t received = 0;
    bool body_bytes_delivered_as_read = false; // see on_progress
    std::vector<curl_socket_t> sockets;        // open sockets of this transfer (two while racing IPv6 and IPv4)
};

int on_socket_open(void* user, curl_socket_t socket, curlsocktype) {
    static_cast<Transfer*>(user)->sockets.push_back(socket);
    return CURL_SOCKOPT_OK;
}

int on_socket_close(void* user, curl_socket_t socket) {
    auto& sockets = static_cast<Transfer*>(user)->sockets;
    sockets.erase(std::remove(sockets.begin(), sockets.end(), socket), sockets.end());
    return socket_io::close_socket(socket);
}

// Bytes the transfer's sockets have received so far, head bytes included: curl hands a
// header over only once its whole line has arrived, so a server dripping a long line
// would otherwise look idle while it sends.
std::uint64_t bytes_received(const Transfer& transfer) {
    std::uint64_t total = 0;
    for (const curl_socket_t socket : transfer.sockets) {
        total += socket_io::bytes_received(socket);
    }
    return total;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    transfer->last_activity = Clock::now();
    const std::size_t length = size * count;
    std::string& body = transfer->response.body;
    if (transfer->body_limit != 0 && length > transfer->body_limit - body.size()) {
        // Past the limit nothing of the answer is used, so its memory goes at once.
        transfer->response.too_large = true;
        std::string().swap(body);
        return 0;
    }
    try {
        body.append(data, length);
    } catch (const std::bad_alloc&) {
        // Without a limit, memory may run out: the transfer then ends with what it holds.
        // An exception must not unwind through curl, which would leave the handle and its
        // connection behind.
        return 0;
    }
    return length;
}

// Room for the body a head announces, so that a page is not copied as it grows. An
// announcement is only a claim: past a few megabytes the body grows as it arrives.
void reserve_announced_body(Transfer& transfer, const std::vector<std::string_view>& lines) {
    constexpr std::uint64_t most = 4 * 1024 * 1024;
    for (std::string_view line : lines) {
        if (!starts_with_ignore_case(line, "Content-Length:"))
            continue;
        const std::string_view value = http_text::trim(line.substr(15));
        std::uint64_t length = 0;
        for (const char c : value) {
            if (c < '0' || c > '9' || length > most)
                return;
            length = length * 10 + static_cast<unsigned>(c - '0');
        }
        if (length > most || (transfer.body_limit != 0 && length > transfer.body_limit))
            return;
        try {
            transfer.response.body.reserve(static_cast<std::size_t>(length));
        } catch (const std::bad_alloc&) {
        }
        return;
    }
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    transfer->last_activity = Clock::now();
    std::string_view line(data, size * count);
    HttpResponse& response = transfer->response;
    // Each status line starts a new head (an interim 1xx answer may come first).
    if (line.starts_with("HTTP/")) {
        response.raw_headers.clear();
        response.status = 0;
        transfer->head_done = false;
        const auto space = line.find(' ');
        if (space != std::string_view::npos)
            for (std::size_t i = space + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
                response.status = response.status * 10 + (line[i] - '0');
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    response.raw_headers.append(line);
    response.raw_headers.append("\r\n");
    if (line.empty() && response.status >= 200) {
        transfer->head_done = true;
        response.completed = true;
        const auto lines = http_text::crlf_lines(response.raw_headers);
        transfer->body_bytes_delivered_as_read =
            block_has(lines, "Content-Length:") && !block_has(lines, "Transfer-Encoding:");
        if (transfer->body_bytes_delivered_as_read)
            reserve_announced_body(*transfer, lines);
    }
    return size * count;
}

// curl calls this at least once a second, also while nothing moves. The idle clock
// starts once connected (connecting has its own time-out) and restarts with every byte
// received or sent.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
    auto* transfer = static_cast<Transfer*>(user);
    if (transfer->cancel && transfer->cancel->load())
        return 1;
    const auto now = Clock::now();
    if (!transfer->connected) {
        curl_off_t connect_time = 0;
        curl_easy_getinfo(transfer->curl, CURLINFO_CONNECT_TIME_T, &connect_time);
        if (connect_time <= 0)
            return 0;
        transfer->connected = true;
        transfer->last_activity = now;
    }
    // Past a final head with a Content-Length and no transfer coding, curl hands each body
    // byte to on_body as soon as it reads it, and on_body restarts the idle clock: the
    // sockets' byte count, a system call per progress call, is needed only until then.
    const std::uint64_t received =
        transfer->body_bytes_delivered_as_read ? transfer->received : bytes_received(*transfer);
    if (uploaded != transfer->uploaded || received != transfer->received) {
        transfer->uploaded = uploaded;
        transfer->received = received;
        transfer->last_activity = now;
    }
    return now - transfer->last_activity >= transfer->idle_timeout ? 1 : 0;
}

std::string host_for_url(const std::string& host) {
    return host.find(':') != std::string::npos && !host.starts_with('[') ? "[" + host + "]" : host;
}

std::string host_line_value(const HttpRequest& request) {
    const int default_port = request.secure ? 443 : 80;
    std::string value = host_for_url(request.host);
    if (request.port != default_port)
        value += ":" + std::to_string(request.port);
    return value;
}

std::string path_without_query(std::string_view object_path) {
    return std::string(object_path.substr(0, object_path.find('?')));
}

// One request and its answer on a fresh handle and connection.
HttpResponse perform_once(const HttpRequest& request) {
    Transfer transfer;
    transfer.cancel = request.cancel.get();
    transfer.idle_timeout = request.idle_timeout;
    transfer.body_limit = request.body_limit;
    CURL* curl = curl_easy_init();
    if (!curl)
        return transfer.response;
    transfer.curl = curl;

    const std::string scheme = request.secure ? "https://" : "http://";
    const std::string origin = scheme + host_for_url(request.host) + ":" + std::to_string(request.port);
    const std::string url = origin + "/";
    const bool through_proxy = !request.proxy.empty() && (!request.secure || request.proxy_for_https);
    // A proxy that is not tunnelled through wants the whole URL on the request line.
    const std::string target = through_proxy && !request.secure
                                   ? scheme + host_line_value(request) + request.object_path
                                   : request.object_path;

    const std::vector<std::string>& lines = request.header_lines;
    HeaderList headers;
    // curl moves a Host line it is given to the top of the head, unless the first Host
    // entry it finds is the empty one that drops its own; then ours stays where it is.
    headers.add("Host:");
    for (std::string_view line : lines)
        if (!line.empty())
            headers.add(as_curl_header(line));
    if (!block_has(lines, "User-Agent:") && !request.agent.empty())
        headers.add("User-Agent: " + request.agent);
    if (!block_has(lines, "Host:"))
        headers.add("Host: " + host_line_value(request));
    if (request.send_body && !block_has(lines, "Content-Length:"))
        headers.add("Content-Length: " + std::to_string(request.body.size()));
    if (request.cookie_store) {
        const std::string cookies =
            request.cookie_store->header_for(request.host, path_without_query(request.object_path));
        if (!cookies.empty())
            headers.add("Cookie: " + cookies);
    }
    // Keep curl from adding lines of its own.
    for (const char* name : {"Accept:", "Expect:", "Content-Type:", "Proxy-Connection:", "Transfer-Encoding:"})
        if (!block_has(lines, name))
            headers.add(name);

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_REQUEST_TARGET, target.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.verb.c_str());
    if (request.verb == "HEAD")
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    if (request.send_body) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    // An empty proxy text also keeps curl from taking one from the environment.
    curl_easy_setopt(curl, CURLOPT_PROXY, through_proxy ? request.proxy.c_str() : "");
    curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::chrono::milliseconds(request.connect_timeout).count()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, on_socket_open);
    curl_easy_setopt(curl, CURLOPT_SOCKOPTDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, on_socket_close);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, &transfer);
    char error[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);

    // A failure mid-way is no error to the caller: the body holds what arrived.
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK)
        transfer.response.error = error[0] != '\0' ? error : curl_easy_strerror(code);
    if (!transfer.head_done) {
        // A head cut off by the failure is no response head.
        transfer.response.completed = false;
        transfer.response.status = 0;
        transfer.response.raw_headers.clear();
    }
    return std::move(transfer.response);
}

void store_cookies(CookieStore& store, std::string_view host, std::string_view raw_headers) {
    for (std::string_view line : http_text::crlf_lines(raw_headers)) {
        if (!starts_with_ignore_case(line, "Set-Cookie:"))
            continue;
        std::string_view cookie = line.substr(11);
        while (!cookie.empty() && (cookie.front() == ' ' || cookie.front() == '\t'))
            cookie.remove_prefix(1);
        const auto equals = cookie.find('=');
        if (equals == std::string_view::npos)
            store.store(host, {}, cookie);
        else
            store.store(host, cookie.substr(0, equals), cookie.substr(equals + 1));
    }
}

std::atomic<std::chrono::milliseconds::rep> default_idle_ms{30000};

} // namespace

std::chrono::milliseconds default_idle_timeout() {
    return std::chrono::milliseconds(default_idle_ms.load());
}

void set_default_idle_timeout(std::chrono::milliseconds timeout) {
    default_idle_ms.store(timeout.count());
}

void init_http() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpResponse perform(const HttpRequest& request) {
    init_http();
    HttpRequest hop = request;
    std::vector<std::string> followed;
    for (int redirects = 0;; ++redirects) {
        HttpResponse response = perform_once(hop);
        const auto result = [&]() -> HttpResponse {
            response.final_url = (hop.secure ? "https://" : "http://") + host_line_value(hop) + hop.object_path;
            response.redirects = std::move(followed);
            return std::move(response);
        };
        if (request.cookie_store && response.completed && !response.too_large)
            store_cookies(*request.cookie_store, hop.host, response.raw_headers);
        if (!request.follow_redirects || redirects >= request.max_redirects || !response.completed ||
            response.too_large || (request.cancel && request.cancel->load()))
            return result();
        const std::optional<std::string> location = redirect_location(response.status, response.raw_headers);
        if (!location)
            return result();
        const std::optional<RedirectTarget> next =
            resolve_redirect(hop.secure, hop.host, hop.port, hop.object_path, *location);
        // Leaving https for plain http would expose what the request carries.
        if (!next || (hop.secure && !next->secure))
            return result();
        followed.push_back(*location);
        hop.secure = next->secure;
        hop.host = next->host;
        hop.port = next->port;
        hop.object_path = next->object_path;
        if (redirect_drops_body(response.status, hop.verb)) {
            hop.verb = "GET";
            hop.send_body = false;
            hop.body.clear();
            std::erase_if(hop.header_lines, [](const std::string& line) {
                return starts_with_ignore_case(line, "Content-Length:");
            });
        }
    }
}

} // namespace platform
