#include "web/web_request_raw.h"

#include <string>
#include <string_view>
#include <utility>

#include "platform/http_transport.h"
#include "text/gbk.h"
#include "web/cookie_helpers.h"
#include "web/fetch_texts.h"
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
std::string header_block(const FetchRecord& record, bool post) {
    std::string block = record.slots[SLOT_HEADERS];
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
        block += record.slots[SLOT_URL];
        block += "\r\n";
    }
    if (!has(block, "Accept-Language"))
        block += DEFAULT_LANGUAGE_LINE;
    const std::string& body = record.slots[SLOT_POST_BYTES];
    if (post && !body.empty()) {
        if (!has(block, "Content-Type"))
            block += POST_CONTENT_TYPE_LINE;
        if (!has(block, "Content-Length"))
            block += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    const std::string& cookies = record.slots[SLOT_COOKIES];
    // One line break only: a blank line ends a request head, and whatever followed it
    // would reach the server as body bytes.
    if (!cookies.empty())
        block += "Cookie: " + cookies + "\r\n";
    return block;
}

bool write_result(MemoryFile& file, FetchRecord& record, std::string body, std::string returned_cookies,
                  std::string raw_headers) {
    record.slots[SLOT_BODY] = std::move(body);
    record.slots[SLOT_COOKIES_BACK] = std::move(returned_cookies);
    record.slots[SLOT_RAW_HEADERS] = std::move(raw_headers);
    file.rewind();
    return write_record(file, record);
}

} // namespace

std::optional<platform::HttpRequest> raw_http_request(const FetchRecord& record) {
    const std::string& url = record.slots[SLOT_URL];
    const std::string& method = record.slots[SLOT_METHOD];
    // Only GET and POST are sent.
    if (method != "GET" && method != "POST")
        return std::nullopt;
    const bool secure = has(url, "https://");
    platform::HttpRequest request;
    request.host = request_host(url);
    request.port = secure ? 443 : request_port(url);
    if (request.port == 0)
        request.port = 80; // no port number after the colon: the service's default
    if (request.host.empty() || request.port < 0 || request.port > 65535)
        return std::nullopt;
    request.verb = method;
    request.secure = secure;
    request.object_path = request_path(url);
    request.agent = agent_text(record.slots[SLOT_HEADERS]);
    request.header_block = header_block(record, method == "POST");
    request.send_body = method == "POST";
    if (request.send_body)
        request.body = record.slots[SLOT_POST_BYTES];
    request.proxy = record.slots[SLOT_PROXY];
    request.proxy_for_https = false;
    request.follow_redirects = record.slots[SLOT_FOLLOW] == FLAG_TRUE;
    // A request that brings its own cookies leaves the process store out of it.
    if (text::trimmed(record.slots[SLOT_COOKIES]).empty())
        request.cookie_store = &platform::process_cookie_store();
    return request;
}

bool web_request_raw(MemoryFile& file, std::shared_ptr<const std::atomic<bool>> cancel, std::size_t body_limit,
                     std::optional<std::chrono::milliseconds> idle_timeout) {
    file.rewind();
    auto read = read_record(file);
    if (!read)
        return false;
    FetchRecord record = std::move(*read);
    record.make_complete();

    std::optional<platform::HttpRequest> request = raw_http_request(record);
    // Nothing to send: the result form holds nothing.
    if (!request)
        return write_result(file, record, {}, {}, {});
    request->cancel = std::move(cancel);
    request->body_limit = body_limit;
    if (idle_timeout)
        request->idle_timeout = *idle_timeout;
    platform::HttpResponse response = platform::perform(*request);
    if (response.too_large)
        return write_result(file, record, {}, {}, {});

    RawCookies cookies = raw_cookies_from_headers(response.raw_headers);
    // A request its caller has given up on leaves nothing behind in the store.
    const bool abandoned = request->cancel && request->cancel->load();
    if (!abandoned)
        for (const auto& cookie : cookies.to_store)
            platform::process_cookie_store().store(request->host, cookie.name, cookie.data);
    return write_result(file, record, std::move(response.body), std::move(cookies.returned),
                        std::move(response.raw_headers));
}

} // namespace web
