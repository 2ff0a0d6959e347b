#pragma once

// The tool's regular-expression object: ECMAScript-style patterns matched on
// characters (GBK converted to Unicode), 1-based match and group indices, and
// positions reported as 0-based byte offsets into the GBK subject.

#include <memory>
#include <string>
#include <string_view>

namespace text {

class RegexObject {
public:
    RegexObject();
    ~RegexObject();
    RegexObject(const RegexObject&) = delete;
    RegexObject& operator=(const RegexObject&) = delete;

    // Compiles `pattern` and collects its matches in `subject`. False when the pattern
    // is rejected; every query then answers 0 or empty text.
    bool execute(std::string_view pattern, std::string_view subject, bool case_sensitive = false,
                 bool multi_line = true, bool global_match = true);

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
