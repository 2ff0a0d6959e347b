// Cookies taken from a raw response header block by the raw-header client. Fields: header block.

#include "fuzz_input.h"
#include "text/gbk.h"
#include "web/cookie_helpers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::FuzzInput input = fuzz::split_input(data, size, 1);
    const std::string_view headers = input.field(0);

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
