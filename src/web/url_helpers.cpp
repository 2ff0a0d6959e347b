/*
 * Splits URLs into host, port and path and cuts the text between two markers, on GBK byte strings
 * read up to their first zero byte. There are two families: url_host, url_port and url_path, where
 * the host comes either from a scheme rule or from counting dots, and request_host, request_path
 * and request_port, used when the raw-header request is built. Both path functions find the host
 * again in the URL, past the scheme, and return everything from the next "/" after it. Scans step
 * by whole characters, so a byte inside a double-byte character is never taken for "." or ":".
 */
#include "web/url_helpers.h"

#include <vector>

#include "text/gbk.h"

namespace web {

namespace {

constexpr std::string_view kHttp = "http://";
constexpr std::string_view kHttps = "https://";

// Byte offset of a 1-based position; positions below 1 count as 1.
std::size_t offset_of(int position) {
    // Position 0 or below gives offset 0, and position 5 gives offset 4.
    return position < 1 ? 0 : static_cast<std::size_t>(position) - 1;
}

bool starts_with_ignore_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text::equals_ignore_case(text.substr(0, prefix.size()), prefix);
}

// Returns the whole text when the marker is absent; "a.com:8080" cut before ":" gives "a.com".
std::string cut_before(std::string_view text, std::string_view marker) {
    const std::size_t hit = text::find(text, marker);
    return std::string(hit == text::npos ? text : text.substr(0, hit));
}

// 1-based positions of the "." characters of a text, in order (never a trail byte).
std::vector<long long> dot_positions(std::string_view text) {
    std::vector<long long> dots;
    for (std::size_t pos = 0; pos < text.size(); pos += text::char_length(text, pos)) {
        if (text[pos] == '.')
            dots.push_back(static_cast<long long>(pos) + 1);
    }
    return dots;
}

// Position of the last "." wholly before position `h`; -1 when there is none.
long long last_dot_before(const std::vector<long long>& dots, long long h) {
    // Walks from the end, so the first dot found below `h` is the nearest one before it.
    for (auto it = dots.rbegin(); it != dots.rend(); ++it) {
        if (*it < h)
            return *it;
    }
    return -1;
}

// The first "/" at or after the host; the host is sought past the scheme so that a host
// such as "h" or "s" is not found inside "https://" itself.
std::string path_after_host(std::string_view url, std::string_view host, std::size_t scheme_end) {
    std::size_t host_at = text::find(url, host, scheme_end, true);
    if (host_at == text::npos)
        host_at = scheme_end;
    const std::size_t slash = text::find(url, "/", host_at);
    return slash == text::npos ? std::string("/") : std::string(url.substr(slash));
}

std::string after_position(const std::string& text, long long position) {
    return position < 0 ? text : text.substr(static_cast<std::size_t>(position));
}

std::string host_by_scheme(std::string_view url, bool main_domain_only) {
    std::string lowered = text::to_lower(url);
    if (lowered.empty() || lowered.back() != '/')
        lowered += '/';
    std::string_view scheme = kHttp;
    if (lowered.starts_with(kHttps))
        scheme = kHttps;
    else if (!text::contains(lowered, kHttp))
        lowered.insert(0, kHttp);
    std::string host = text_between(lowered, scheme, "/");
    if (main_domain_only) {
        const std::vector<std::string> pieces = text::split(host, ".");
        if (pieces.size() >= 2)
            host = pieces[pieces.size() - 2] + "." + pieces.back();
    }
    return host;
}

std::string host_by_levels(std::string_view url, bool main_domain_only, int level_count) {
    std::string name = text::replace_all(text::to_lower(url), kHttp, "");
    name = cut_before(text::replace_all(name, kHttps, ""), "/");
    const std::vector<long long> dots = dot_positions(name);
    long long h = static_cast<long long>(name.size());
    // Once no dot is left the walk stays at -1, so a huge count ends early.
    for (int i = 0; i < level_count && h != -1; ++i)
        h = last_dot_before(dots, h);
    const long long d = last_dot_before(dots, h);
    if (main_domain_only || d == -1)
        return after_position(name, d);
    return after_position(name, last_dot_before(dots, d));
}

} // namespace

std::string text_between(std::string_view text, std::string_view left, std::string_view right, int start,
                         bool case_sensitive) {
    text = text::up_to_zero(text);
    const std::string left_marker = text::replace_all(text::up_to_zero(left), QUOTE_PLACEHOLDER, "\"");
    const std::string right_marker = text::replace_all(text::up_to_zero(right), QUOTE_PLACEHOLDER, "\"");
    // An empty marker marks nothing.
    if (left_marker.empty() || right_marker.empty())
        return {};
    const std::size_t from = offset_of(start);
    const bool ignore_case = !case_sensitive;
    const std::size_t left_hit = text::find(text, left_marker, from, ignore_case);
    if (left_hit == text::npos)
        return {};
    // The remainder starts just past the left marker: "a<b>c" with "<" and ">" gives "b".
    const std::string_view remainder = text.substr(left_hit + left_marker.size());
    const std::size_t right_hit = text::find(remainder, right_marker, from, ignore_case);
    if (right_hit == text::npos)
        return {};
    return std::string(remainder.substr(0, right_hit));
}

std::string url_host(std::string_view url, bool main_domain_only, bool keep_port, std::optional<int> level_count) {
    url = text::up_to_zero(url);
    std::string host =
        level_count ? host_by_levels(url, main_domain_only, *level_count) : host_by_scheme(url, main_domain_only);
    // Without keep_port the host is cut at its first ":".
    return keep_port ? host : cut_before(host, ":");
}

int url_port(std::string_view url) {
    url = text::up_to_zero(url);
    const std::string host = url_host(url, false, true);
    std::size_t last_colon = text::npos;
    for (std::size_t pos = 0; pos < host.size(); pos += text::char_length(host, pos)) {
        if (host[pos] == ':')
            last_colon = pos;
    }
    if (last_colon != text::npos)
        return text::leading_int(std::string_view(host).substr(last_colon + 1));
    // Without a port the prefix decides, in any letter case: "https" gives 443, and anything else
    // gives 80.
    return starts_with_ignore_case(url, "https") ? 443 : 80;
}

std::string url_path(std::string_view url) {
    url = text::up_to_zero(url);
    // Where url_host took the host from: after a leading "https://", else after the
    // first "http://" anywhere, else from the start.
    std::size_t scheme_end = 0;
    if (starts_with_ignore_case(url, kHttps)) {
        scheme_end = kHttps.size();
    } else if (const std::size_t http = text::find(url, kHttp, 0, true); http != text::npos) {
        scheme_end = http + kHttp.size();
    }
    return path_after_host(url, url_host(url), scheme_end);
}

std::string request_host(std::string_view url) {
    url = text::up_to_zero(url);
    std::string host = text::replace_all(text::replace_all(url, kHttps, ""), kHttp, "");
    host = cut_before(cut_before(host, "/"), ":");
    return text::to_lower(host);
}

std::string request_path(std::string_view url) {
    url = text::up_to_zero(url);
    std::size_t scheme_end = 0;
    // The prefix checks are case-sensitive here, unlike in url_path.
    if (url.starts_with(kHttps))
        scheme_end = kHttps.size();
    else if (url.starts_with(kHttp))
        scheme_end = kHttp.size();
    return path_after_host(url, request_host(url), scheme_end);
}

int request_port(std::string_view url) {
    url = text::up_to_zero(url);
    std::string_view authority;
    if (starts_with_ignore_case(url, kHttp)) {
        const std::string_view rest = url.substr(kHttp.size());
        const std::size_t slash = text::find(rest, "/");
        authority = slash == text::npos ? rest : rest.substr(0, slash);
    } else {
        const std::size_t slash = text::find(url, "/");
        authority = slash == text::npos ? url : url.substr(0, slash);
    }
    // The port comes from the part before the first "/": "a.com:8080/x" reads from "8080", and an
    // authority without a colon gives 80.
    const std::size_t colon = text::find(authority, ":");
    if (colon == text::npos)
        return 80;
    return text::leading_number_truncated(authority.substr(colon + 1));
}

} // namespace web
