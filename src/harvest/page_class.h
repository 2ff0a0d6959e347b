#pragma once

// What a fetched result page was: a list of entries, the engine's "no results" page, its
// verification page, a failure, or a page the tool does not recognise.

#include <cstddef>
#include <string>
#include <vector>

#include "harvest/body_mark.h"

#include "web/page_fetch.h"

namespace harvest {

enum class PageClass {
    entries,      // at least one entry found
    no_results,   // the engine says it found nothing
    unrecognised, // neither entries nor a no-results mark: the page format may have changed
    blocked,      // the engine asks for a verification (or refuses: 403, 429)
    failed,       // network error, another status of 400 or above, an answer over its limit
};

// How an engine's pages say that it wants a verification or found nothing.
struct PageMarks {
    std::vector<std::string> verify_addresses{}; // in a redirect or the final address, letter case ignored
    std::vector<BodyMark> verify_texts{};        // in the body (GBK)
    std::vector<BodyMark> no_results_texts{};    // in the body (GBK)
};

// The marks of Baidu's pages.
const PageMarks& baidu_page_marks();

// The class of `page` of the engine of `marks`, on which `entry_count` entries were found.
PageClass classify_page(const web::PageFetch& page, std::size_t entry_count, const PageMarks& marks);

// The reason of a blocked, failed or unrecognised page in words (GBK): the HTTP status,
// libcurl's error text, 验证页面, 页面格式未识别 or 答复过大. Empty for the other classes.
std::string page_problem(const web::PageFetch& page, PageClass page_class);

} // namespace harvest
