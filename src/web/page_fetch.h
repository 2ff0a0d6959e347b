#pragma once

// A result page's request and its whole outcome as plain values: the page text, the
// status, where redirects led, and why a request failed. The request is a GET with the
// request's own header lines, then "Accept: */*", "Referer: " and the address, "Accept-
// Language: zh-cn" and the form Content-Type unless they name those, and an agent of
// ours unless they name one; redirects are followed, and no cookie is sent or kept.

#include <cstddef>
#include <stop_token>
#include <string>
#include <vector>

#include "web/answer_limits.h"
#include "web/browser_headers.h"

namespace web {

struct PageRequest {
    std::string url{};
    std::size_t size_limit = RESULT_PAGE_LIMIT; // an answer whose body passes it fails as too large
    std::stop_token stop{};                     // a stop aborts the transfer at once; the page then fails
    HeaderLines headers{};                      // its own header lines, which outlive the request; none: the usual ones
};

struct PageFetch {
    int status = 0;                     // HTTP status of the last answer; 0 when none arrived
    std::string final_url;              // address after following redirects
    std::vector<std::string> redirects; // each redirect's Location, in order
    std::string error;                  // libcurl's error text; empty when the transfer ended well
    bool too_large = false;             // the answer passed its size limit; nothing of it is used
    std::string text;                   // the page as GBK text (UTF-8 converted, up to its first zero byte)
};

PageFetch fetch_page(const PageRequest& request);

} // namespace web
