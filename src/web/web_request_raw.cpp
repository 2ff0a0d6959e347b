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
    // One line break only: a blank line here would end the request head early and push
    // the rest of the head, or the first bytes of the body, out of place.
    if (!cookies.empty())
        block += "Cookie: " + cookies + "\r\n";
    return block;
}

// The header lines as the transport takes them: joined by CR LF, without blank lines,
// since a blank line ends a request head on the wire.
std::string transport_lines(std::string_view block) {
    std::string lines;
    for (const auto& line : text::split(block, "\r\n")) {
        if (line.empty())
            continue;
        if (!lines.empty())
            lines += "\r\n";
        lines += line;
    }
    return lines;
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

bool web_request_raw(MemoryFile& file, std::shared_ptr<const std::atomic<bool>> cancel) {
    file.rewind();
    auto read = read_record(file);
    if (!read)
        return false;
    FetchRecord record = std::move(*read);
    record.make_complete();

    const std::string& url = record.slots[SLOT_URL];
    const std::string& method = record.slots[SLOT_METHOD];
    const bool secure = has(url, "https://");
    const std::string host = request_host(url);
    int port = secure ? 443 : request_port(url);
    if (port == 0)
        port = 80; // no port number after the colon: the service's default
    // A host the connection cannot be opened to: the result form holds nothing.
    if (host.empty() || port < 0 || port > 65535)
        return write_result(file, record, {}, {}, {});

    platform::HttpRequest request;
    request.verb = method;
    request.secure = secure;
    request.host = host;
    request.port = port;
    request.object_path = request_path(url);
    request.agent = agent_text(record.slots[SLOT_HEADERS]);
    request.header_block = transport_lines(header_block(record, method == "POST"));
    request.proxy = record.slots[SLOT_PROXY];
    request.proxy_for_https = false;
    request.follow_redirects = record.slots[SLOT_FOLLOW] == FLAG_TRUE;
    // A request that brings its own cookies leaves the process store out of it.
    if (text::trimmed(record.slots[SLOT_COOKIES]).empty())
        request.cookie_store = &platform::process_cookie_store();
    request.cancel = std::move(cancel);

    // Only GET and POST are sent; any other method gets no answer.
    if (method != "GET" && method != "POST")
        return write_result(file, record, {}, {}, {});
    request.send_body = method == "POST";
    if (request.send_body)
        request.body = record.slots[SLOT_POST_BYTES];

    platform::HttpResponse response = platform::perform(request);

    RawCookies cookies = raw_cookies_from_headers(response.raw_headers);
    for (const auto& cookie : cookies.to_store)
        platform::process_cookie_store().store(host, cookie.name, cookie.data);
    return write_result(file, record, std::move(response.body), std::move(cookies.returned),
                        std::move(response.raw_headers));
}

} // namespace web
