// Host, port and path of a URL, by both the page client's and the raw-header client's rules.
// Fields: URL.

#include "fuzz_input.h"
#include "text/gbk.h"
#include "web/url_helpers.h"

namespace {

// True when text::to_lower leaves the text unchanged, so a host that still has a letter the
// lowering would change fails the check.
bool lower_cased(std::string_view text) {
    return text::to_lower(text) == text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::FuzzInput input = fuzz::split_input(data, size, 1);
    const std::string_view url = input.field(0);
    // Flags 0 and 1 choose the host options; the bits above them give the level tried below.
    const bool main_domain_only = input.flag(0);
    const bool keep_port = input.flag(1);
    // Level counts around the number of dots, plus the extremes.
    const int levels[] = {static_cast<int>(input.flags >> 2) - 4, INT32_MAX, INT32_MIN};

    // The call without a level; the loop below calls it again with each level.
    const std::string host = web::url_host(url, main_domain_only, keep_port);
    FUZZ_CHECK(lower_cased(host));
    if (!keep_port)
        FUZZ_CHECK(text::find(host, ":") == text::npos);
    // Every level, including the int extremes, must still give a lowercase host with no slash, and
    // with no colon when the port is not kept.
    for (const int level : levels) {
        const std::string by_levels = web::url_host(url, main_domain_only, keep_port, level);
        FUZZ_CHECK(lower_cased(by_levels));
        FUZZ_CHECK(text::find(by_levels, "/") == text::npos);
        if (!keep_port)
            FUZZ_CHECK(text::find(by_levels, ":") == text::npos);
    }

    // Only called, not checked: the port it gives has no property to test, so the call just has to
    // return.
    web::url_port(url);
    const std::string path = web::url_path(url);
    FUZZ_CHECK(!path.empty() && path[0] == '/');

    const std::string request_host = web::request_host(url);
    FUZZ_CHECK(lower_cased(request_host));
    FUZZ_CHECK(text::find(request_host, "/") == text::npos && text::find(request_host, ":") == text::npos);
    const std::string request_path = web::request_path(url);
    FUZZ_CHECK(!request_path.empty() && request_path[0] == '/');
    const int request_port = web::request_port(url);
    // With no colon anywhere in the URL (as text::up_to_zero gives it) there is no written port,
    // so the raw-header client has to use 80.
    if (text::find(text::up_to_zero(url), ":") == text::npos)
        FUZZ_CHECK(request_port == 80);
    return 0;
}
