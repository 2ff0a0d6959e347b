#pragma once

// The tool's regular-expression object: ECMAScript-style patterns matched on
// characters (GBK converted to Unicode), 1-based match and group indices, and
// positions reported as 0-based byte offsets into the GBK subject.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace text {

// What the engine says of a pattern compiled with execute's default flags.
struct PatternCheck {
    bool compiles = false;
    std::string message; // the engine's message when it does not compile (GBK)
    int offset = 0;      // where the engine stopped, in characters from the pattern's start
    std::vector<std::pair<std::string, int>> named_groups; // name and group number
};

// Compiles `pattern` (GBK) as execute would with its default flags, for a user-written
// pattern that should be refused before it is used.
PatternCheck check_pattern(std::string_view pattern);

// How execute matches. Left as they are: letter case ignored, "^" and "$" at line ends,
// every match taken.
struct MatchOptions {
    bool case_sensitive = false;
    bool multi_line = true;
    bool global_match = true; // false: the first match only
};

class RegexObject {
public:
    RegexObject();
    ~RegexObject();
    RegexObject(const RegexObject&) = delete;
    RegexObject& operator=(const RegexObject&) = delete;

    // Compiles `pattern` and collects its matches in `subject`. False when the pattern
    // is rejected; every query then answers 0 or empty text.
    bool execute(std::string_view pattern, std::string_view subject, MatchOptions options = {});

    int match_count() const;
    std::string match_text(int match_index, int* position = nullptr) const;
    std::string submatch_text(int match_index, int group_index, int* position = nullptr) const;
    int submatch_count() const;
    std::string pattern_text() const;
    std::string replace_matches(std::string_view replacement) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace text
