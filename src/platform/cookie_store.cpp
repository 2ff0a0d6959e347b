/*
 * Parses cookie data into Cookie records kept in one mutex-guarded list, and builds a request
 * Cookie header from the records that match a host and path. store replaces any record with the
 * same name, host, domain flag and path, and keeps the new one only while unexpired, so an already
 * expired cookie works as a deletion. header_for filters by expiry, host and path, then puts
 * longer paths first. One process-wide store is reached through process_cookie_store.
 */
#include <algorithm>
#include <charconv>
#include <curl/curl.h>

#include "platform/http_text.h"
#include "platform/http_transport.h"

namespace platform {

namespace {

using http_text::lower;
using http_text::trim;

// Either the exact host or a subdomain whose character before the suffix is a dot: "x.site.test"
// matches "site.test", but "xsite.test" does not.
bool domain_matches(std::string_view host, std::string_view domain) {
    if (host == domain)
        return true;
    return host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
}

// "/a" matches "/a", "/a/" and "/a/b" but not "/ab".
bool path_matches(std::string_view request_path, std::string_view cookie_path) {
    if (!request_path.starts_with(cookie_path))
        return false;
    return request_path.size() == cookie_path.size() || cookie_path.ends_with('/') ||
           request_path[cookie_path.size()] == '/';
}

} // namespace

void CookieStore::store(std::string_view host, std::string_view name, std::string_view data) {
    const auto now = std::chrono::system_clock::now();
    Cookie cookie;
    cookie.host = lower(host);
    cookie.name = std::string(trim(name));
    // Built rather than assigned from a literal: GCC 12 reports a false -Wrestrict
    // overlap for that assignment when it is inlined here.
    cookie.path = std::string(1, '/');

    // Everything before the first ';' is the value and the rest are attributes; without any ';'
    // the whole data is the value.
    const auto first_semicolon = data.find(';');
    cookie.value = std::string(trim(data.substr(0, first_semicolon)));
    std::string_view attributes =
        first_semicolon == std::string_view::npos ? std::string_view() : data.substr(first_semicolon + 1);
    // Once a valid Max-Age is seen, later Expires attributes are skipped, and a later Max-Age
    // overwrites an earlier Expires, so Max-Age wins in either order.
    bool have_max_age = false;
    while (!attributes.empty()) {
        const auto end = attributes.find(';');
        const std::string_view attribute = attributes.substr(0, end);
        attributes = end == std::string_view::npos ? std::string_view() : attributes.substr(end + 1);
        const auto equals = attribute.find('=');
        const std::string key = lower(trim(attribute.substr(0, equals)));
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : trim(attribute.substr(equals + 1));
        // A Path that does not start with '/' is ignored and the default "/" stays.
        if (key == "path" && value.starts_with('/')) {
            cookie.path = std::string(value);
        } else if (key == "domain" && !value.empty()) {
            std::string domain = lower(value);
            if (domain.starts_with('.'))
                domain.erase(0, 1);
            // A server may widen a cookie to its own domain, never to someone else's.
            if (domain.empty() || !domain_matches(cookie.host, domain))
                return;
            cookie.host = domain;
            cookie.domain = true;
        } else if (key == "max-age") {
            long long seconds = 0;
            const auto [ptr, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
            // Unparsable numbers are ignored; a value like "12abc" still counts, as the digits 12.
            if (error == std::errc() && ptr != value.data()) {
                have_max_age = true;
                // Zero or negative seconds give the earliest time point, so the cookie fails the
                // expiry check below and only removes its older copy.
                cookie.expires =
                    seconds <= 0 ? std::chrono::system_clock::time_point::min() : now + std::chrono::seconds(seconds);
            }
        } else if (key == "expires" && !have_max_age) {
            const std::string date(value);
            const time_t when = curl_getdate(date.c_str(), nullptr);
            // curl_getdate returns -1 for a date it cannot read; the expiry is then left as it
            // was.
            if (when != -1)
                cookie.expires = std::chrono::system_clock::from_time_t(when);
        }
    }

    std::lock_guard lock(mutex_);
    // Removing before adding keeps at most one record per name, host, domain flag and path.
    std::erase_if(cookies_, [&](const Cookie& c) {
        return c.name == cookie.name && c.host == cookie.host && c.domain == cookie.domain && c.path == cookie.path;
    });
    if (cookie.expires > now)
        cookies_.push_back(std::move(cookie));
}

std::string CookieStore::header_for(std::string_view host, std::string_view path) const {
    const std::string request_host = lower(host);
    const auto now = std::chrono::system_clock::now();
    std::vector<const Cookie*> matching;
    std::lock_guard lock(mutex_);
    for (const Cookie& cookie : cookies_) {
        if (cookie.expires <= now)
            continue;
        // Domain cookies also go to subdomains; host-only cookies go to the exact host alone.
        if (cookie.domain ? !domain_matches(request_host, cookie.host) : cookie.host != request_host)
            continue;
        // An empty request path is treated as "/".
        if (!path_matches(path.empty() ? std::string_view("/") : path, cookie.path))
            continue;
        matching.push_back(&cookie);
    }
    // Longest cookie path first; the stable sort keeps stored order among equal lengths.
    std::stable_sort(matching.begin(), matching.end(),
                     [](const Cookie* a, const Cookie* b) { return a->path.size() > b->path.size(); });
    std::string header;
    for (const Cookie* cookie : matching) {
        if (!header.empty())
            header += "; ";
        // A cookie stored without a name is sent as its value alone.
        if (!cookie->name.empty())
            header += cookie->name + "=";
        header += cookie->value;
    }
    return header;
}

void CookieStore::clear() {
    std::lock_guard lock(mutex_);
    cookies_.clear();
}

CookieStore& process_cookie_store() {
    static CookieStore store;
    return store;
}

} // namespace platform
