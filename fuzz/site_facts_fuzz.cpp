// What a home page says of its site, on arbitrary bytes, and a line of a site list read as
// an address: both end, the texts they give are valid UTF-8 and the title is one line.
// Fields: answer head, page bytes (the address is the head's field too).

#include <string>

#include "fuzz_input.h"
#include "page_reader/page_text.h"
#include "site_check/page_facts.h"
#include "site_check/site_target.h"

using page_reader::is_valid_utf8;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::FuzzInput input = fuzz::split_input(data, size, 2);
    const site_check::PageFacts facts = site_check::page_facts(input.field(0), input.field(1));
    FUZZ_CHECK(is_valid_utf8(facts.title));
    FUZZ_CHECK(facts.title.find_first_of("\r\n") == std::string::npos);
    FUZZ_CHECK(!facts.title.starts_with("\xEF\xBB\xBF"));
    FUZZ_CHECK(is_valid_utf8(facts.program));
    FUZZ_CHECK(is_valid_utf8(facts.icp));
    const site_check::SiteTarget target = site_check::site_target(input.field(0));
    FUZZ_CHECK(target.url.empty() != target.problem.empty());
    FUZZ_CHECK(target.url.empty() || target.url.starts_with("http://") || target.url.starts_with("https://"));
    return 0;
}
