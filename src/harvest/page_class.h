#pragma once

// What a fetched result page was: a list of entries, the engine's "no results" page, its
// verification page, a failure, or a page the tool does not recognise.

#include <cstddef>
#include <string>

#include "web/page_fetch.h"

namespace harvest {

enum class PageClass {
    entries,      // at least one entry found
    no_results,   // the engine says it found nothing
    unrecognised, // neither entries nor a no-results mark: the page format may have changed
    blocked,      // the engine asks for a verification (or refuses: 403, 429)
    failed,       // network error, another status of 400 or above, an answer over its limit
};

// The class of `page`, on which `entry_count` entries were found.
PageClass classify_page(const web::PageFetch& page, std::size_t entry_count);

// The reason of a blocked, failed or unrecognised page in words (GBK): the HTTP status,
// libcurl's error text, 验证页面, 页面格式未识别 or 答复过大. Empty for the other classes.
std::string page_problem(const web::PageFetch& page, PageClass page_class);

} // namespace harvest
