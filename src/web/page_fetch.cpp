#include "web/page_fetch.h"

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "platform/http_transport.h"
#include "text/code_page.h"
#include "text/gbk.h"
#include "web/url_helpers.h"

namespace web {

namespace {

// Sent unless the request's own header lines name an agent.
constexpr std::string_view DEFAULT_USER_AGENT = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// The request's own header lines followed by the usual ones they leave out, by name,
// letter case included.
std::vector<std::string> page_header_lines(HeaderLines own, std::string_view url) {
    std::vector<HeaderLine> lines(own.begin(), own.end());
    if (!names(own, "Accept"))
        lines.push_back({"Accept", "*/*"});
    if (!names(own, "Referer"))
        lines.push_back({"Referer", url});
    if (!names(own, "Accept-Language"))
        lines.push_back({"Accept-Language", "zh-cn"});
    if (!names(own, "Content-Type"))
        lines.push_back({"Content-Type", "application/x-www-form-urlencoded"});
    return header_lines(lines);
}

} // namespace

PageFetch fetch_page(const PageRequest& page_request) {
    const std::string_view url = page_request.url;
    PageFetch page;
    page.final_url = url;
    const bool secure = text::to_lower(url.substr(0, 5)) == "https";
    platform::HttpRequest request;
    request.verb = "GET";
    request.secure = secure;
    request.agent = std::string(DEFAULT_USER_AGENT);
    request.host = url_host(url);
    request.port = url_port(url);
    // Port 0 asks for the service's default port.
    if (request.port == 0)
        request.port = secure ? 443 : 80;
    if (request.host.empty() || request.port < 0 || request.port > 65535) {
        page.error = "URL using bad/illegal format or missing URL";
        return page;
    }
    request.object_path = url_path(url);
    request.follow_redirects = true;
    // A result page neither sends nor keeps cookies.
    request.cookie_store = nullptr;
    request.body_limit = page_request.size_limit;
    // The transport looks at a flag; a stop of the caller's turns it.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    const std::stop_callback on_stop(page_request.stop, [cancel] { cancel->store(true); });
    request.cancel = cancel;
    request.header_lines = page_header_lines(page_request.headers, url);

    platform::HttpResponse response = platform::perform(request);
    page.status = response.status;
    page.final_url = std::move(response.final_url);
    page.redirects = std::move(response.redirects);
    page.error = std::move(response.error);
    page.too_large = response.too_large;
    page.text = text::utf8_to_ansi(text::up_to_zero(response.body));
    return page;
}

} // namespace web
