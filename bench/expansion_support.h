#pragma once

// The main keyword box's expansion of one change, waited for to its end, for the
// benchmarks that measure it.

#include <string>

#include "keywords/keyword_expansion.h"
#include "support/pump_until.h"

namespace bench_support {

// The suggestion service at `host_port` over http.
inline void expand_to_the_end(keywords::KeywordBoxes& boxes, const std::string& host_port) {
    keywords::KeywordExpansion expansion(boxes, "http://" + host_port);
    expansion.expand_keywords();
    test_support::pump_until([&] { return expansion.pending() == 0; }, std::chrono::minutes(10));
}

} // namespace bench_support
