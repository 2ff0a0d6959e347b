// Cookies taken from a raw response header block by both clients. Fields: header block.

#include "fuzz_input.h"
#include "text/gbk.h"
#include "web/cookie_helpers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::FuzzInput input = fuzz::split_input(data, size, 1);
    const std::string_view headers = input.field(0);

    const std::string normalised = web::normalise_set_cookie(headers);
    FUZZ_CHECK(normalised.size() == text::up_to_zero(headers).size());
    FUZZ_CHECK(text::equals_ignore_case(normalised, text::up_to_zero(headers)));

    const std::string cookies = web::cookies_from_headers(headers);
    if (!text::contains(text::up_to_zero(headers), "set-cookie", true))
        FUZZ_CHECK(cookies.empty());

    const web::RawCookies raw = web::raw_cookies_from_headers(headers);
    for (const web::RawCookie& cookie : raw.to_store)
        FUZZ_CHECK(text::find(cookie.name, "=") == text::npos);
    if (fuzz::is_ascii(headers)) {
        // One "name=value;" in the returned text per cookie stored.
        std::size_t semicolons = 0;
        for (const char byte : raw.returned)
            semicolons += byte == ';';
        FUZZ_CHECK(semicolons == raw.to_store.size());
        FUZZ_CHECK(raw.returned.find("\r\n") == std::string::npos);
    }
    return 0;
}
