#pragma once

// One member of a zip archive, read with zlib: the test reads a workbook's parts the
// same way on every system, without an unzip program.

#include <optional>
#include <string>
#include <string_view>

namespace results_test {

// The member's bytes; nothing when the archive is damaged or has no such member.
std::optional<std::string> zip_member(std::string_view archive, std::string_view name);

} // namespace results_test
