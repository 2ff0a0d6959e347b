#pragma once

// One string member of a JSON object that a result page carries in an attribute (GBK),
// read with Qt's JSON parser.

#include <optional>
#include <string>
#include <string_view>

#include "harvest/markup_text.h"

namespace harvest {

// The string value of the member `name` of the JSON object `json` (its own members only,
// not those of nested objects), as GBK. Nothing when `json` is no whole JSON object, the
// member is missing or its value is no string.
std::optional<std::string> json_string_member(std::string_view json, std::string_view name,
                                              Unspellable unspellable = Unspellable::percent_encoded);

} // namespace harvest
