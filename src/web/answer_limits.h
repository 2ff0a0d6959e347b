#pragma once

// The most body bytes the tool takes from one answer. An answer past its limit ends its
// transfer there and counts as a failed request: a broken proxy or captive portal that
// streams without end must not grow the process without bound.

#include <cstddef>

namespace web {

inline constexpr std::size_t RESULT_PAGE_LIMIT = 16 * 1024 * 1024; // real pages are about 100 KB
inline constexpr std::size_t SUGGESTION_ANSWER_LIMIT = 1024 * 1024;
inline constexpr std::size_t VERSION_TEXT_LIMIT = 64 * 1024;

} // namespace web
