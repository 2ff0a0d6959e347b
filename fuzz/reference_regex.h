#pragma once

// A plain PCRE2 scan with the same options and the same step past empty matches as the
// regular-expression object, but without its literal prefilter and without JIT: what
// the object collects must equal what this finds.

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/utf16_conversion.h"
#include "text/gbk.h"

namespace fuzz {

struct ReferenceMatches {
    std::u16string subject;
    std::uint32_t group_count = 0;
    // Start and end of the match and of each group per match; PCRE2_UNSET when unset.
    std::vector<std::vector<PCRE2_SIZE>> matches;

    // The text of group `group` (0: the whole match) of match `index` (0-based), as GBK.
    std::string group_text(std::size_t index, std::uint32_t group) const {
        const std::vector<PCRE2_SIZE>& m = matches[index];
        const PCRE2_SIZE start = m[2 * group];
        const PCRE2_SIZE end = m[2 * group + 1];
        if (start == PCRE2_UNSET || end == PCRE2_UNSET || end <= start)
            return {};
        return platform::from_utf16(std::u16string_view(subject).substr(start, end - start), platform::CodePage::gbk);
    }
};

// Nothing when the pattern is rejected or the engine gives up (step limit, bad input).
inline std::optional<ReferenceMatches> reference_matches(std::string_view gbk_pattern, std::string_view gbk_subject,
                                                         bool case_sensitive, bool multi_line, bool global_match) {
    const std::u16string pattern = platform::to_utf16(text::up_to_zero(gbk_pattern), platform::CodePage::gbk);
    ReferenceMatches result;
    result.subject = platform::to_utf16(text::up_to_zero(gbk_subject), platform::CodePage::gbk);

    std::uint32_t options =
        PCRE2_UTF | PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF | PCRE2_ALLOW_EMPTY_CLASS | PCRE2_NEVER_BACKSLASH_C;
    if (!case_sensitive)
        options |= PCRE2_CASELESS;
    options |= multi_line ? PCRE2_MULTILINE : PCRE2_DOLLAR_ENDONLY;

    pcre2_compile_context* compile_context = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(compile_context, PCRE2_NEWLINE_LF);
    int error = 0;
    PCRE2_SIZE error_offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &error,
                                     &error_offset, compile_context);
    pcre2_compile_context_free(compile_context);
    if (!code)
        return std::nullopt;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &result.group_count);
    pcre2_match_data* match_data = pcre2_match_data_create_from_pattern(code, nullptr);
    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    const std::size_t length = result.subject.size();
    pcre2_set_match_limit(context, static_cast<std::uint32_t>(std::max<std::uint64_t>(10'000'000, 16 * length)));

    bool failed = false;
    const auto subject = reinterpret_cast<PCRE2_SPTR>(result.subject.data());
    for (std::size_t start = 0; start <= length;) {
        const int rc = pcre2_match(code, subject, length, start, 0, match_data, context);
        if (rc == PCRE2_ERROR_NOMATCH)
            break;
        if (rc < 0) {
            failed = true;
            break;
        }
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match_data);
        result.matches.emplace_back(ovector, ovector + 2 * (result.group_count + 1));
        if (!global_match)
            break;
        std::size_t next = ovector[1];
        if (ovector[1] <= ovector[0]) {
            if (next >= length)
                break;
            const char16_t c = result.subject[next];
            next += (c >= 0xD800 && c <= 0xDBFF && next + 1 < length) ? 2 : 1;
        }
        start = std::max(next, start + 1);
    }
    pcre2_match_context_free(context);
    pcre2_match_data_free(match_data);
    pcre2_code_free(code);
    if (failed)
        return std::nullopt;
    return result;
}

} // namespace fuzz
