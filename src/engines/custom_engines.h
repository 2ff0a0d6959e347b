#pragma once

// The engines the user adds in 自定义引擎.txt in the program folder, one a line:
//   名称 结果页地址 [mobile]
// The address holds {keyword} (the keyword percent-encoded as UTF-8) or {keyword_gbk}
// (as GBK), and {page} (1, 2, …) or {offset} (0, 10, 20, …); "mobile" sends a mobile
// browser's headers. "#" starts a comment line. Such an engine keeps its own pace like
// the others, and its pages are read by the reader that needs no layout.

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engines/engine_profile.h"

namespace engines {

// A line that names no usable engine, and why (UTF-8).
struct CustomEngineProblem {
    int line = 0;
    std::string reason;
};

struct CustomEngineFile {
    std::vector<EngineProfile> engines; // their names point into `texts`
    std::vector<CustomEngineProblem> problems;
    std::deque<std::string> texts{}; // never moves an element, even when the file is moved
};

// The engines of the file's bytes (UTF-8 with or without BOM, or GBK).
CustomEngineFile parse_custom_engines(std::string_view file_bytes);

// The file's full GBK path in `program_dir`.
std::string custom_engines_path(std::string_view program_dir);

// Reads the file in `program_dir` (none: no engines) and adds its engines to the engine
// list, after the built-in ones, for the rest of the program's life. Returns the
// problems of its lines. A later call for the same folder changes nothing and returns none.
std::vector<CustomEngineProblem> add_custom_engines(std::string_view program_dir);

// The request of result page `page` (0-based) of a custom engine's address template for
// an already percent-encoded (UTF-8) keyword.
std::string custom_page_url(std::string_view address_template, std::string_view encoded_keyword, int page);

} // namespace engines
