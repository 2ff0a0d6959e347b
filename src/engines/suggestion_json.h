#pragma once

// The engines' suggestion answers are JSON, bare or as the argument of a script call
// ("window.sogou.sug([...],-1);"), in UTF-8 or, from older services, GBK. Read with Qt's
// JSON parser; the strings come back as GBK, with "?" for characters GBK lacks. An answer
// that is not whole JSON gives no strings.

#include <string>
#include <string_view>
#include <vector>

namespace engines {

// The string values of every member `key`, at any depth: array elements in order, an
// object's members in the order of their names.
std::vector<std::string> json_member_strings(std::string_view answer, std::string_view key);

// The strings of the array that is element `index` of the answer's top array.
std::vector<std::string> json_array_strings(std::string_view answer, int index);

} // namespace engines
