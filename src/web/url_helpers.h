#pragma once

// Text operations the request routines rest on: marker extraction and URL splitting.
// All are pure functions on GBK texts; positions are 1-based byte positions.

#include <optional>
#include <string>
#include <string_view>

namespace web {

// Stands for a double quote inside the markers given to text_between.
inline constexpr std::string_view QUOTE_PLACEHOLDER = "#\xD2\xFD\xBA\xC5"; // "#引号" in GBK

// The text between the first `left` at or after `start` and the next `right` after it.
std::string text_between(std::string_view text, std::string_view left, std::string_view right, int start = 1,
                         bool case_sensitive = false);

// Host of a URL, lower-cased. Whether `level_count` is supplied selects the rule.
std::string url_host(std::string_view url, bool main_domain_only = false, bool keep_port = false,
                     std::optional<int> level_count = std::nullopt);
int url_port(std::string_view url);
std::string url_path(std::string_view url);

// The URL parts of the raw-header request routine.
std::string request_host(std::string_view url);
std::string request_path(std::string_view url);
int request_port(std::string_view url);

} // namespace web
