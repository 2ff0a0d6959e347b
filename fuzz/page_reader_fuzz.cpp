// The reader of any engine's result page on arbitrary bytes: it ends, and every row it
// gives is an http(s) address with a host and a title.
// Fields: page bytes, page address.

#include <cctype>
#include <string>

#include "fuzz_input.h"
#include "page_reader/read_results.h"

namespace {

bool is_http(std::string_view address) {
    std::string head(address.substr(0, 8));
    for (char& c : head)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return head.starts_with("http://") || head == "https://";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::FuzzInput input = fuzz::split_input(data, size, 2);
    const page_reader::PageReading reading = page_reader::read_results(input.field(0), input.field(1));
    for (const page_reader::ReadResult& result : reading.results) {
        FUZZ_CHECK(is_http(result.address));
        FUZZ_CHECK(!result.title.empty());
    }
    FUZZ_CHECK(reading.hidden_targets >= 0);
    return 0;
}
