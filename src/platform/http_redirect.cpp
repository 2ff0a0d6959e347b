/*
 * Turns a redirect answer's Location header into the next request's scheme, host, port and path.
 * redirect_location picks the value out of the raw header block. resolve_redirect sends absolute
 * and scheme-relative values through parse_absolute and joins other values to the current path.
 * Every resulting path passes through normalised_path, which removes dot segments and
 * percent-encodes spaces and control bytes. redirect_drops_body tells the caller whether the next
 * request must lose its verb and body.
 */
#include "platform/http_redirect.h"

#include "platform/http_text.h"

#include <vector>

namespace platform {

namespace {

using http_text::lower;
using http_text::starts_with_ignore_case;
using http_text::trim;

// RFC 3986 section 5.2.4, on the path without its query.
std::string remove_dot_segments(std::string_view path) {
    std::vector<std::string_view> segments;
    // Starting at 1 skips the leading '/'. An empty path never enters the loop and comes back as
    // "/".
    std::size_t start = 1;
    // Using <= lets a trailing '/' yield a last empty segment, so "/a/" keeps its slash.
    while (start <= path.size()) {
        const auto end = std::min(path.find('/', start), path.size());
        const std::string_view segment = path.substr(start, end - start);
        const bool last = end == path.size();
        // Example: "/a/b/../c/." gives a, b, then ".." pops b, then c, then the final "." adds an
        // empty segment, giving "/a/c/". A ".." at the root pops nothing.
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
            // A final ".." or "." keeps the trailing slash: "/a/b/.." becomes "/a/".
            if (last)
                segments.emplace_back();
        } else if (segment == ".") {
            if (last)
                segments.emplace_back();
        } else {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string out;
    for (std::string_view segment : segments) {
        out += '/';
        out += segment;
    }
    return out.empty() ? "/" : out;
}

std::string normalised_path(std::string_view path_and_query) {
    const auto query = path_and_query.find('?');
    std::string out = remove_dot_segments(path_and_query.substr(0, query));
    if (query != std::string_view::npos)
        out += path_and_query.substr(query);
    // A request line cannot carry spaces or control bytes as they stand.
    std::string encoded;
    for (char c : out) {
        const auto byte = static_cast<unsigned char>(c);
        // Space becomes "%20" and DEL becomes "%7F". Bytes of 0x80 and above pass unchanged.
        if (byte <= 0x20 || byte == 0x7F) {
            static constexpr char hex[] = "0123456789ABCDEF";
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 15];
        } else {
            encoded += c;
        }
    }
    return encoded;
}

std::optional<RedirectTarget> parse_absolute(bool secure, std::string_view rest) {
    RedirectTarget target;
    target.secure = secure;
    const auto authority_end = rest.find_first_of("/?");
    std::string_view authority = rest.substr(0, authority_end);
    const std::string_view path =
        authority_end == std::string_view::npos ? std::string_view() : rest.substr(authority_end);
    // Userinfo is dropped up to the last '@', so it never reaches the host.
    const auto at = authority.rfind('@');
    if (at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view host = authority;
    std::string_view port;
    // A bracketed IPv6 address is stored without its brackets. After ']' only ':' and a port may
    // follow.
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        host = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':')
                return std::nullopt;
            port = authority.substr(close + 2);
        }
    } else if (const auto colon = authority.find(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (host.empty())
        return std::nullopt;
    for (char c : host)
        target.host += lower(c);
    target.port = secure ? 443 : 80;
    if (!port.empty()) {
        int number = 0;
        for (char c : port) {
            // Checking before the multiply keeps the number at most 655359, so it cannot overflow.
            // Any non-digit rejects the whole target.
            if (c < '0' || c > '9' || number > 65535)
                return std::nullopt;
            number = number * 10 + (c - '0');
        }
        // Port 0 is refused. An empty port after the colon leaves the scheme's default.
        if (number < 1 || number > 65535)
            return std::nullopt;
        target.port = number;
    }
    target.object_path = normalised_path(path.empty() ? std::string_view("/") : path);
    if (target.object_path.starts_with('?'))
        target.object_path.insert(0, "/");
    return target;
}

} // namespace

std::optional<std::string> redirect_location(int status, std::string_view raw_headers) {
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308)
        return std::nullopt;
    while (!raw_headers.empty()) {
        const auto end = raw_headers.find("\r\n");
        const std::string_view line = raw_headers.substr(0, end);
        // A last line without CR LF is still read.
        raw_headers = end == std::string_view::npos ? std::string_view() : raw_headers.substr(end + 2);
        if (!starts_with_ignore_case(line, "Location:"))
            continue;
        // 9 is the length of "Location:".
        std::string_view value = trim(line.substr(9));
        value = value.substr(0, value.find('#'));
        // Only the first Location line counts. If it is empty, later ones are not tried.
        if (value.empty())
            return std::nullopt;
        return std::string(value);
    }
    return std::nullopt;
}

std::optional<RedirectTarget> resolve_redirect(bool secure, std::string_view host, int port,
                                               std::string_view object_path, std::string_view location) {
    if (starts_with_ignore_case(location, "http://"))
        return parse_absolute(false, location.substr(7));
    if (starts_with_ignore_case(location, "https://"))
        return parse_absolute(true, location.substr(8));
    if (location.starts_with("//"))
        return parse_absolute(secure, location.substr(2));
    // Any other scheme ("ftp:", "javascript:") is not ours to follow.
    const auto colon = location.find(':');
    // A colon before any '/' or '?' marks a scheme, as in "mailto:x". "a/b:c" counts as relative
    // because '/' comes first.
    if (colon != std::string_view::npos && location.find_first_of("/?") > colon)
        return std::nullopt;

    RedirectTarget target;
    target.secure = secure;
    target.host = std::string(host);
    target.port = port;
    // The current query never carries over to the next request.
    const std::string_view current_path = object_path.substr(0, object_path.find('?'));
    // From "/dir/page?q", the location "next" gives "/dir/next", "?x" gives "/dir/page?x", and
    // "/x" gives "/x".
    if (location.starts_with('/'))
        target.object_path = normalised_path(location);
    else if (location.starts_with('?'))
        target.object_path = normalised_path(std::string(current_path) + std::string(location));
    else
        target.object_path =
            normalised_path(std::string(current_path.substr(0, current_path.rfind('/') + 1)) + std::string(location));
    return target;
}

bool redirect_drops_body(int status, std::string_view verb) {
    // 307 and 308 keep the verb and body. GET and HEAD are never changed.
    return (status == 301 || status == 302 || status == 303) && verb != "GET" && verb != "HEAD";
}

} // namespace platform
