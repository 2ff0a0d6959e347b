#pragma once

// A text looked for in a page body (GBK) where a character starts: found by its rarest
// byte (memchr runs far faster than any byte-by-byte scan), then compared whole.

#include <cstddef>
#include <string>
#include <string_view>

namespace harvest {

class BodyMark {
public:
    explicit BodyMark(std::string_view mark);

    bool in(std::string_view body) const;

private:
    std::string mark_;
    std::size_t anchor_ = 0;
};

} // namespace harvest
