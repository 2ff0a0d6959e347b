#pragma once

// siteharvest --read-page FILE [--engine NAME]: reads a result page saved from a browser
// as a run would read it, and prints what it found. For users checking an engine's
// layout or a rule of theirs against a page they see in their browser.

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// True when the arguments ask for a page to be read.
bool asks_to_read_page(const std::vector<std::string>& arguments);

// Prints the page's class and one line per entry (rank, site, title, link; tab-separated,
// UTF-8) to `out`, problems to `err`. The exit code: 0 entries found, 1 none, 2 bad
// input. `program_dir` (GBK) holds the user's rules.
int read_page_command(const std::vector<std::string>& arguments, std::string_view program_dir, std::ostream& out,
                      std::ostream& err);

// The page file's bytes as GBK text: by the charset its markup declares, else as UTF-8
// when they are valid UTF-8, else as GBK.
std::string saved_page_text(std::string_view bytes);

} // namespace app
