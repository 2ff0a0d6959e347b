#pragma once

// The replacement text of RegexObject::replace_matches, with JScript's "$" forms.

#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// Marks a group that took no part in a match.
inline constexpr std::uint32_t unset_offset = UINT32_MAX;

// Appends `replacement` for one match to `out`. `offsets` holds the start and end of the
// whole match and of each of `group_count` groups, in code units of `subject`.
// "$$" gives "$", "$&" the match, "$`" the text before it, "$'" the text after it, "$n"
// and "$nn" a group (the two-digit form when that group exists); any other "$" stays.
void append_replacement(std::u16string& out, std::u16string_view replacement, std::u16string_view subject,
                        const std::uint32_t* offsets, std::uint32_t group_count);

} // namespace text
