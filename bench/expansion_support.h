#pragma once

// The main keyword box's expansion of one change, waited for to its end, for the
// benchmarks that measure it.

#include <string>

#include "keywords/keyword_expansion.h"
#include "support/pump_until.h"

namespace bench_support {

inline void expand_to_the_end(keywords::KeywordBoxes& boxes, const std::string& suggest_host) {
    keywords::KeywordExpansion expansion(boxes, suggest_host);
    expansion.expand_keywords();
    test_support::pump_until([&] { return expansion.pending() == 0; }, std::chrono::minutes(10));
}

} // namespace bench_support
