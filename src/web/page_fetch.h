#pragma once

// A fetched page's whole outcome as a plain value, for callers that need more than the
// page text: the status, where redirects led, and why a request failed.

#include <cstddef>
#include <string>
#include <vector>

#include "web/answer_limits.h"

namespace web {

struct PageFetch {
    int status = 0;                     // HTTP status of the last answer; 0 when none arrived
    std::string final_url;              // address after following redirects
    std::vector<std::string> redirects; // each redirect's Location, in order
    std::string error;                  // libcurl's error text; empty when the transfer ended well
    bool too_large = false;             // the answer passed its size limit; nothing of it is used
    std::string text;                   // the page as GBK text, exactly what fetch_page_text returns
};

// The request fetch_page_text(url) sends, same bytes on the wire. An answer whose body
// passes `size_limit` bytes fails as too large.
PageFetch fetch_page(const std::string& url, std::size_t size_limit = RESULT_PAGE_LIMIT);

} // namespace web
