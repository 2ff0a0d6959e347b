#include "web/web_request.h"

#include <atomic>
#include <memory>
#include <stop_token>
#include <utility>

#include "platform/http_transport.h"
#include "text/code_page.h"
#include "web/cookie_helpers.h"
#include "web/page_fetch.h"
#include "web/url_helpers.h"

namespace web {

namespace {

constexpr std::string_view DEFAULT_USER_AGENT = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
// Size of the buffer the Windows client reported the raw header block in; it stands
// for "no header block" after a failed exchange.
constexpr std::size_t HEADER_BUFFER_SIZE = 5000;
constexpr std::string_view USER_AGENT_LABEL = "User-Agent:";
constexpr std::string_view LINE_BREAK = "\r\n";

std::string agent_from(std::string_view headers) {
    if (!text::contains(headers, USER_AGENT_LABEL, true))
        return std::string(DEFAULT_USER_AGENT);
    std::string agent = text::trimmed(text_between(headers, USER_AGENT_LABEL, LINE_BREAK));
    // A User-Agent line that ends the text has no line break after it.
    if (agent.empty())
        agent = text_after_colon(headers);
    return agent;
}

// The caller's header lines followed by the defaults they leave out. The checks are
// exact, letter case included, and look anywhere in the block.
void complete_header_block(std::string& headers, std::string_view url, std::string_view cookies) {
    if (headers.empty())
        headers = "Accept: */*";
    else if (!text::contains(headers, "Accept:"))
        headers += "\r\nAccept: */*";
    if (!text::contains(headers, "Referer:")) {
        headers += "\r\nReferer: ";
        headers += url;
    }
    if (!text::contains(headers, "Accept-Language:"))
        headers += "\r\nAccept-Language: zh-cn";
    if (!text::contains(headers, "Content-Type:"))
        headers += "\r\nContent-Type: application/x-www-form-urlencoded";
    if (!cookies.empty()) {
        headers += "\r\nCookie: ";
        headers += cookies;
    }
}

// One call of web_request as its caller made it: an out-parameter or optional input
// that is null was left out.
struct Exchange {
    std::string_view url{};
    int method = 0;
    std::string_view post_data{};
    std::string* cookies = nullptr;
    std::string* returned_cookies = nullptr;
    std::string* headers = nullptr;
    std::string* returned_headers = nullptr;
    bool no_redirect = false;
    text::ByteBlock* post_bytes = nullptr;
    std::string_view proxy{};
    std::size_t body_limit = 0; // a body past it fails the exchange, nothing of the answer kept (0: none)
    std::stop_token stop{};     // a stop aborts the transfer
};

// web_request with the whole answer kept.
platform::HttpResponse exchange(Exchange call) {
    // Omitted out-parameters write into storage of our own.
    std::string local_returned_cookies, local_headers, local_returned_headers;
    text::ByteBlock local_post_bytes;
    if (!call.returned_cookies)
        call.returned_cookies = &local_returned_cookies;
    if (!call.headers)
        call.headers = &local_headers;
    if (!call.returned_headers)
        call.returned_headers = &local_returned_headers;
    if (!call.post_bytes)
        call.post_bytes = &local_post_bytes;
    const bool cookies_supplied = call.cookies != nullptr;
    const std::string_view url = call.url;

    const bool secure = text::to_lower(url.substr(0, 5)) == "https";
    platform::HttpRequest request;
    request.verb = call.method == 1 ? "POST" : "GET";
    request.secure = secure;
    request.agent = agent_from(*call.headers);
    request.proxy = std::string(call.proxy);
    // A plain-HTTP URL goes through the proxy as "http=<proxy>": plain HTTP only.
    request.proxy_for_https = secure;
    request.host = url_host(url);
    request.port = url_port(url);
    // Port 0 asks the client for the service's default port.
    if (request.port == 0)
        request.port = secure ? 443 : 80;
    // Nothing to connect to: no parameter changes.
    if (request.host.empty() || request.port < 0 || request.port > 65535) {
        platform::HttpResponse nothing;
        nothing.final_url = std::string(url);
        nothing.error = "URL using bad/illegal format or missing URL";
        return nothing;
    }
    request.object_path = url_path(url);
    request.follow_redirects = !call.no_redirect;
    // Cookies the caller manages itself keep the process store out of the request.
    request.cookie_store = cookies_supplied ? nullptr : &platform::process_cookie_store();
    request.body_limit = call.body_limit;
    // The transport looks at a flag; a stop of the caller's turns it.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    const std::stop_callback on_stop(call.stop, [cancel] { cancel->store(true); });
    request.cancel = cancel;

    complete_header_block(*call.headers, url, cookies_supplied ? std::string_view(*call.cookies) : std::string_view());
    request.header_block = *call.headers;
    if (call.method != 0) {
        if (call.post_bytes->empty())
            *call.post_bytes = std::string(call.post_data);
        request.send_body = true;
        request.body = *call.post_bytes;
    }

    platform::HttpResponse response = platform::perform(request);

    // The whole header block, however long: cutting it off at a buffer size would lose
    // the cookies set past that point.
    const bool answered = response.completed && !response.too_large;
    *call.returned_headers =
        answered ? normalise_set_cookie(response.raw_headers) : std::string(HEADER_BUFFER_SIZE, ' ');
    *call.returned_cookies = cookies_from_headers(*call.returned_headers);
    if (cookies_supplied)
        merge_cookies(*call.cookies, *call.returned_cookies);
    return response;
}

// fetch_page_text with the whole outcome kept.
PageFetch fetch_page_outcome(Exchange call) {
    // Every parameter is passed on, an omitted one holding an empty value; so the
    // cookies always count as supplied here.
    std::string local_cookies, local_returned_cookies, local_headers, local_returned_headers;
    text::ByteBlock local_post_bytes;
    call.cookies = call.cookies ? call.cookies : &local_cookies;
    call.returned_cookies = call.returned_cookies ? call.returned_cookies : &local_returned_cookies;
    call.headers = call.headers ? call.headers : &local_headers;
    call.returned_headers = call.returned_headers ? call.returned_headers : &local_returned_headers;
    call.post_bytes = call.post_bytes ? call.post_bytes : &local_post_bytes;
    platform::HttpResponse response = exchange(std::move(call));
    PageFetch page;
    page.status = response.status;
    page.final_url = std::move(response.final_url);
    page.redirects = std::move(response.redirects);
    page.error = std::move(response.error);
    page.too_large = response.too_large;
    page.text = text::utf8_to_ansi(text::up_to_zero(response.body));
    return page;
}

} // namespace

text::ByteBlock web_request(std::string_view url, int method, std::string_view post_data, std::string* cookies,
                            std::string* returned_cookies, std::string* headers, std::string* returned_headers,
                            bool no_redirect, text::ByteBlock* post_bytes, std::string_view proxy) {
    return std::move(exchange({.url = url,
                               .method = method,
                               .post_data = post_data,
                               .cookies = cookies,
                               .returned_cookies = returned_cookies,
                               .headers = headers,
                               .returned_headers = returned_headers,
                               .no_redirect = no_redirect,
                               .post_bytes = post_bytes,
                               .proxy = proxy})
                         .body);
}

std::string fetch_page_text(std::string_view url, int method, std::string_view post_data, std::string* cookies,
                            std::string* returned_cookies, std::string* headers, std::string* returned_headers,
                            bool no_redirect, text::ByteBlock* post_bytes, std::string_view proxy) {
    return fetch_page_outcome({.url = url,
                               .method = method,
                               .post_data = post_data,
                               .cookies = cookies,
                               .returned_cookies = returned_cookies,
                               .headers = headers,
                               .returned_headers = returned_headers,
                               .no_redirect = no_redirect,
                               .post_bytes = post_bytes,
                               .proxy = proxy,
                               .body_limit = RESULT_PAGE_LIMIT})
        .text;
}

PageFetch fetch_page(const PageRequest& request) {
    std::string headers = request.headers;
    return fetch_page_outcome({.url = request.url,
                               .headers = headers.empty() ? nullptr : &headers,
                               .body_limit = request.size_limit,
                               .stop = request.stop});
}

} // namespace web
