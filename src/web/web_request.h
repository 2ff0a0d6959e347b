#pragma once

// One HTTP or HTTPS exchange with the page client: the request line, agent and header
// block built from the URL and the options, the body read whole, the raw response
// header block and the cookies the server set. Every optional parameter may be left
// out: a null pointer is an omitted parameter. Only for `cookies` does being supplied
// change the request (the process cookie store is then left out of it).

#include <string>
#include <string_view>

#include "text/gbk.h"

namespace web {

text::ByteBlock web_request(std::string_view url, int method = 0, std::string_view post_data = {},
                            std::string* cookies = nullptr, std::string* returned_cookies = nullptr,
                            std::string* headers = nullptr, std::string* returned_headers = nullptr,
                            bool no_redirect = false, text::ByteBlock* post_bytes = nullptr,
                            std::string_view proxy = {});

// The body of web_request as GBK text (UTF-8 converted, up to its first zero byte).
// Every parameter is passed on as supplied, so the cookie store is never used. A body
// over RESULT_PAGE_LIMIT (web/answer_limits.h) fails the request: the text is empty.
std::string fetch_page_text(std::string_view url, int method = 0, std::string_view post_data = {},
                            std::string* cookies = nullptr, std::string* returned_cookies = nullptr,
                            std::string* headers = nullptr, std::string* returned_headers = nullptr,
                            bool no_redirect = false, text::ByteBlock* post_bytes = nullptr,
                            std::string_view proxy = {});

} // namespace web
