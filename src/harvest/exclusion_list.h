#pragma once

// The user's exclusion file "排除网址.txt" beside the program: one text per line; a site
// that contains any of them is not listed.

#include <string>
#include <string_view>
#include <vector>

namespace harvest {

// The lines of the file's bytes as GBK texts. The bytes end at their first zero byte;
// a UTF-8 file (with or without BOM) is converted, and LF line ends count as CR LF.
std::vector<std::string> exclusion_lines(std::string_view file_bytes);

// The lines of the exclusion file in `program_dir` (GBK path without trailing "/");
// none when the file is missing or unreadable.
std::vector<std::string> read_exclusion_lines(std::string_view program_dir);

// True when some line occurs in `site_url`, anywhere, letters compared exactly. An empty
// line excludes nothing: it would otherwise occur in every site and hide all results.
bool is_excluded(std::string_view site_url, const std::vector<std::string>& lines);

} // namespace harvest
