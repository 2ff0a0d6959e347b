#include "web/web_request_raw.h"

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/http_text.h"
#include "platform/http_transport.h"
#include "text/gbk.h"
#include "web/cookie_helpers.h"
#include "web/url_helpers.h"

namespace web {

namespace {

constexpr std::string_view DEFAULT_AGENT =
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 2.0.50727; "
    ".NET CLR 3.0.04506.648; .NET CLR 3.5.21022)";
constexpr std::string_view DEFAULT_ACCEPT_LINE =
    "Accept: image/gif, image/bmp, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n";
constexpr std::string_view DEFAULT_LANGUAGE_LINE = "Accept-Language: zh-cn\r\n";
constexpr std::string_view POST_CONTENT_TYPE_LINE = "Content-Type: application/x-www-form-urlencoded\r\n";
constexpr std::string_view NO_REFERER_MARKER = "RefererNo";

bool has(std::string_view text, std::string_view needle) {
    return text::contains(text, needle, true);
}

std::string agent_text(std::string_view extra_headers) {
    if (!has(extra_headers, "User-Agent:"))
        return std::string(DEFAULT_AGENT);
    return text::trimmed(text_between(extra_headers, "User-Agent:", "\r\n"));
}

// The extra header lines followed by the defaults they leave out. Every check looks at
// the whole text built so far, in any letter case.
std::string header_block(const RawRequest& request) {
    std::string block = request.headers;
    // A last line without its line break would swallow the first line appended to it.
    if (!block.empty() && !block.ends_with("\r\n"))
        block += "\r\n";
    if (!has(block, "Accept"))
        block += DEFAULT_ACCEPT_LINE;
    if (has(block, NO_REFERER_MARKER)) {
        const std::size_t marker = text::find(block, NO_REFERER_MARKER);
        if (marker != text::npos)
            block.erase(marker, NO_REFERER_MARKER.size());
    } else if (!has(block, "Referer")) {
        block += "Referer: ";
        block += request.url;
        block += "\r\n";
    }
    if (!has(block, "Accept-Language"))
        block += DEFAULT_LANGUAGE_LINE;
    const std::string& body = request.post_bytes;
    if (request.method == HttpMethod::post && !body.empty()) {
        if (!has(block, "Content-Type"))
            block += POST_CONTENT_TYPE_LINE;
        if (!has(block, "Content-Length"))
            block += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    const std::string& cookies = request.cookies;
    // One line break only: a blank line ends a request head, and whatever followed it
    // would reach the server as body bytes.
    if (!cookies.empty())
        block += "Cookie: " + cookies + "\r\n";
    return block;
}

} // namespace

std::optional<platform::HttpRequest> raw_http_request(const RawRequest& raw) {
    const std::string& url = raw.url;
    const bool secure = has(url, "https://");
    platform::HttpRequest request;
    request.host = request_host(url);
    request.port = secure ? 443 : request_port(url);
    if (request.port == 0)
        request.port = 80; // no port number after the colon: the service's default
    if (request.host.empty() || request.port < 0 || request.port > 65535)
        return std::nullopt;
    const bool post = raw.method == HttpMethod::post;
    request.verb = post ? "POST" : "GET";
    request.secure = secure;
    request.object_path = request_path(url);
    request.agent = agent_text(raw.headers);
    const std::string block = header_block(raw);
    for (std::string_view line : platform::http_text::crlf_lines(block))
        request.header_lines.emplace_back(line);
    request.send_body = post;
    if (post)
        request.body = raw.post_bytes;
    request.proxy = raw.proxy;
    request.proxy_for_https = false;
    request.follow_redirects = raw.follow_redirects;
    // A request that brings its own cookies leaves the process store out of it.
    if (text::trimmed(raw.cookies).empty())
        request.cookie_store = &platform::process_cookie_store();
    return request;
}

RawAnswer web_request_raw(const RawRequest& raw, const RawLimits& limits) {
    RawAnswer answer;
    std::optional<platform::HttpRequest> request = raw_http_request(raw);
    if (!request) {
        answer.error = "nothing to send";
        return answer;
    }
    // The transport looks at a flag; a stop of the caller's turns it.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    const std::stop_callback on_stop(limits.stop, [cancel] { cancel->store(true); });
    request->cancel = cancel;
    request->body_limit = limits.body_limit;
    if (limits.idle_timeout)
        request->idle_timeout = *limits.idle_timeout;
    platform::HttpResponse response = platform::perform(*request);
    answer.error = std::move(response.error);
    if (response.too_large) {
        answer.error = "answer too large";
        return answer;
    }

    RawCookies cookies = raw_cookies_from_headers(response.raw_headers);
    // A request its caller has given up on leaves nothing behind in the store.
    if (!limits.stop.stop_requested())
        for (const auto& cookie : cookies.to_store)
            platform::process_cookie_store().store(request->host, cookie.name, cookie.data);
    answer.ending = response.completed ? RawAnswer::Ending::answered : RawAnswer::Ending::failed;
    answer.status = response.status;
    answer.raw_headers = std::move(response.raw_headers);
    answer.body = std::move(response.body);
    answer.returned_cookies = std::move(cookies.returned);
    return answer;
}

} // namespace web
