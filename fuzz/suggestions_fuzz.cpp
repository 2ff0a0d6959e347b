// The suggestion items cut out of a service answer. Fields: answer.

#include "fuzz_input.h"
#include "keywords/expand_keywords.h"
#include "text/gbk.h"
#include "web/url_helpers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::FuzzInput input = fuzz::split_input(data, size, 1);
    const std::string_view answer = input.field(0);
    constexpr std::string_view separator = R"(",")";

    const std::vector<std::string> items = keywords::suggestions_from_answer(answer);
    const std::string list = web::text_between(answer, R"("s":[")", R"("]});)");
    // The items are the list, verbatim, cut at the separators.
    const std::string joined = fuzz::join(items, separator);
    FUZZ_CHECK(joined == list || joined + std::string(separator) == list);
    for (const std::string& item : items) {
        FUZZ_CHECK(text::find(item, separator) == text::npos);
        FUZZ_CHECK(text::up_to_zero(answer).find(item) != std::string_view::npos);
    }
    return 0;
}
