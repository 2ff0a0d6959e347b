#pragma once

// The marks by which a page says which program built its site: the generator meta it
// declares, else the first mark of site_programs.tsv (a table of marks, kept as data) found
// in the page or in the answer's head.

#include <string>
#include <string_view>

class QString;

namespace site_check {

// The program and version, "WordPress 6.4.2", or empty. `page` is the decoded page,
// `head` the answer's head.
std::string site_program(const QString& page, std::string_view head);

} // namespace site_check
