/*
 * Builds one match's replacement text by walking `replacement` one code unit at a time: plain
 * units are copied, and each "$" form is resolved against `subject` through the start/end pairs in
 * `offsets`, index 0 being the whole match. Group text goes through append_group, so a group that
 * took no part adds nothing.
 */
#include "text/regex_replacement.h"

namespace text {

namespace {

bool is_digit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

void append_group(std::u16string& out, std::u16string_view subject, const std::uint32_t* offsets, std::uint32_t group) {
    const std::uint32_t start = offsets[2 * group];
    const std::uint32_t end = offsets[2 * group + 1];
    // A group with either offset unset adds nothing, leaving "$n" empty rather than literal.
    if (start != unset_offset && end != unset_offset && end >= start)
        out.append(subject.substr(start, end - start));
}

} // namespace

void append_replacement(std::u16string& out, std::u16string_view replacement, std::u16string_view subject,
                        const std::uint32_t* offsets, std::uint32_t group_count) {
    for (std::size_t i = 0; i < replacement.size(); ++i) {
        const char16_t c = replacement[i];
        // A "$" as the last unit has nothing to pair with and is copied as is.
        if (c != u'$' || i + 1 >= replacement.size()) {
            out.push_back(c);
            continue;
        }
        const char16_t next = replacement[i + 1];
        if (next == u'$') {
            out.push_back(u'$');
            ++i;
        } else if (next == u'&') {
            append_group(out, subject, offsets, 0);
            ++i;
        } else if (next == u'`') {
            out.append(subject.substr(0, offsets[0]));
            ++i;
        } else if (next == u'\'') {
            out.append(subject.substr(offsets[1]));
            ++i;
        } else if (is_digit(next)) {
            const std::uint32_t one = next - u'0';
            // The two-digit group wins only when it exists: with group_count 5, "$12" gives group
            // 1 followed by a literal "2".
            if (i + 2 < replacement.size() && is_digit(replacement[i + 2])) {
                const std::uint32_t two = one * 10 + (replacement[i + 2] - u'0');
                if (two >= 1 && two <= group_count) {
                    append_group(out, subject, offsets, two);
                    i += 2;
                    continue;
                }
            }
            if (one >= 1 && one <= group_count) {
                append_group(out, subject, offsets, one);
                ++i;
            } else {
                // "$0", or a group number past group_count, keeps the "$"; the digit is copied on
                // the next pass.
                out.push_back(c);
            }
        } else {
            out.push_back(c);
        }
    }
}

} // namespace text
