// Folding the cookies a response set into a jar. Fields: jar, new cookies.

#include <set>

#include "fuzz_input.h"
#include "text/gbk.h"
#include "web/cookie_helpers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::FuzzInput input = fuzz::split_input(data, size, 2);
    std::string jar(input.field(0));
    std::string new_cookies(input.field(1));
    const std::string original_jar = jar;
    const std::string original_new = new_cookies;

    const std::string merged = web::merge_cookies(jar, new_cookies);
    FUZZ_CHECK(merged == jar);
    FUZZ_CHECK(new_cookies == text::without_spaces(text::up_to_zero(original_new)));

    // Item boundaries are only certain when no double-byte character can swallow a ";".
    if (!fuzz::is_ascii(original_jar) || !fuzz::is_ascii(original_new))
        return 0;
    const std::vector<std::string> items = text::split(merged, "; ");
    std::set<std::string> distinct;
    for (const std::string& item : items) {
        FUZZ_CHECK(distinct.insert(item).second);
        FUZZ_CHECK(!item.ends_with("=deleted"));
        FUZZ_CHECK(item.find(' ') == std::string::npos && item.find(';') == std::string::npos);
    }
    // What the response set is kept, unless it is a deletion.
    for (const std::string& item : text::split(new_cookies, ";")) {
        if (!item.empty() && !item.ends_with("=deleted"))
            FUZZ_CHECK(distinct.count(item) == 1);
    }
    // Merging nothing into the merged jar changes nothing, unless a response set one name
    // twice (both stay at first, but the older of two jar items of one name is dropped) or
    // an empty item ended the jar (its separator goes on the next merge).
    if (merged.ends_with("; "))
        return 0;
    std::set<std::string> names;
    for (const std::string& item : items) {
        if (!names.insert(web::cookie_name(item)).second)
            return 0;
    }
    std::string again = merged;
    std::string nothing;
    FUZZ_CHECK(web::merge_cookies(again, nothing) == merged);
    return 0;
}
