// The regular-expression object with an arbitrary pattern and subject.
// Fields: pattern, subject, replacement.

#include "fuzz_input.h"
#include "platform/utf16_conversion.h"
#include "reference_regex.h"
#include "text/gbk.h"
#include "text/regex_object.h"

namespace {

// Enough matches and groups to reach every code path without quadratic work.
constexpr int kMaxMatchesChecked = 64;
// Groups are checked up to one past the reported group count, so the index just outside the range
// is also tried.
constexpr int kMaxGroupsChecked = 16;

// A position is a byte offset into the GBK subject, or -2; when it is an offset, the returned text
// must be exactly the subject bytes found there.
void check_position(std::string_view subject, const std::string& found, int position) {
    FUZZ_CHECK(position == -2 || (position >= 0 && static_cast<std::size_t>(position) <= subject.size()));
    if (position >= 0)
        FUZZ_CHECK(subject.substr(static_cast<std::size_t>(position), found.size()) == found);
}

void check_matches(const text::RegexObject& regex, std::string_view subject) {
    const int count = regex.match_count();
    FUZZ_CHECK(count >= 0);
    const int groups = regex.submatch_count();
    FUZZ_CHECK(groups >= 0);
    // Matches are numbered from 1, so index 0 counts as outside the collection below.
    for (int match = 1; match <= count && match <= kMaxMatchesChecked; ++match) {
        int position = -1;
        const std::string found = regex.match_text(match, &position);
        check_position(subject, found, position);
        // `groups + 1` goes one past the last group: that lookup must still yield text and a
        // position that pass `check_position`.
        for (int group = 1; group <= groups + 1 && group <= kMaxGroupsChecked; ++group) {
            const std::string part = regex.submatch_text(match, group, &position);
            check_position(subject, part, position);
        }
    }
    // Indices outside the collection answer empty text.
    for (const int outside : {0, -1, count + 1}) {
        int position = -1;
        FUZZ_CHECK(regex.match_text(outside, &position).empty());
        // Out-of-range lookups set the position to either 0 or -2.
        FUZZ_CHECK(position == -2 || position == 0);
        FUZZ_CHECK(regex.submatch_text(outside, 1, &position).empty());
    }
}

// The object's collection against a plain scan of the whole subject.
void check_against_reference(const text::RegexObject& regex, std::string_view pattern, std::string_view subject,
                             bool case_sensitive, bool multi_line, bool global_match) {
    const auto reference = fuzz::reference_matches(pattern, subject, case_sensitive, multi_line, global_match);
    // A pattern the reference rejects, or a scan it abandons, gives nothing to compare against.
    if (!reference)
        return;
    FUZZ_CHECK(static_cast<std::size_t>(regex.match_count()) == reference->matches.size());
    if (reference->matches.empty())
        return;
    // The group counts are compared only when a match exists.
    FUZZ_CHECK(static_cast<std::uint32_t>(regex.submatch_count()) == reference->group_count);
    for (std::size_t i = 0; i < reference->matches.size() && i < kMaxMatchesChecked; ++i) {
        // Object matches are 1-based, while the reference's are 0-based.
        const int match = static_cast<int>(i) + 1;
        FUZZ_CHECK(regex.match_text(match) == reference->group_text(i, 0));
        for (std::uint32_t group = 1; group <= reference->group_count && group < kMaxGroupsChecked; ++group)
            FUZZ_CHECK(regex.submatch_text(match, static_cast<int>(group)) == reference->group_text(i, group));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::FuzzInput input = fuzz::split_input(data, size, 3);
    const std::string_view pattern = input.field(0);
    const std::string_view subject = input.field(1);
    const std::string_view replacement = input.field(2);
    const bool case_sensitive = input.flag(0);
    const bool multi_line = input.flag(1);
    // Global matching is on by default; flag bit 2 turns it off, and then at most one match may be
    // collected.
    const bool global_match = !input.flag(2);

    text::RegexObject regex;
    if (!regex.execute(pattern, subject, {case_sensitive, multi_line, global_match})) {
        // A failed execution must leave no matches behind.
        FUZZ_CHECK(regex.match_count() == 0);
        return 0;
    }
    // The stored pattern is the given pattern cut at its first zero byte.
    FUZZ_CHECK(regex.pattern_text() == text::up_to_zero(pattern));
    const std::string_view whole = text::up_to_zero(subject);
    check_matches(regex, whole);
    if (!global_match)
        FUZZ_CHECK(regex.match_count() <= 1);
    check_against_reference(regex, pattern, subject, case_sensitive, multi_line, global_match);

    regex.replace_matches(replacement);
    // Each match replaced by itself gives the subject back, where the subject survives
    // the trip through Unicode unchanged.
    const std::string back =
        platform::from_utf16(platform::to_utf16(whole, platform::CodePage::gbk), platform::CodePage::gbk);
    if (back == whole)
        FUZZ_CHECK(regex.replace_matches("$&") == whole);

    // The same pattern again, kept compiled, on the replacement as subject.
    if (regex.execute(pattern, replacement, {case_sensitive, multi_line, global_match}))
        check_matches(regex, text::up_to_zero(replacement));
    return 0;
}
