#include "harvest/body_mark.h"

#include <cstring>

#include "text/gbk.h"

namespace harvest {

namespace {

// How common a byte is in a result page, roughly: a mark is looked for by its rarest
// byte (memchr runs far faster than any byte-by-byte scan), then compared whole.
int commonness(unsigned char byte) {
    if ((byte >= 'A' && byte <= 'Z') || byte == '_')
        return 1;
    if (byte >= 0x80)
        return 2;
    if (byte >= '0' && byte <= '9')
        return 3;
    // The letters of "class", "content" and most tag names fill a page.
    if (std::string_view("acenorst \"=<>").find(static_cast<char>(byte)) != std::string_view::npos)
        return 6;
    if (byte >= 'a' && byte <= 'z')
        return 5;
    return 4;
}

} // namespace

BodyMark::BodyMark(std::string_view mark) : mark_(mark) {
    for (std::size_t i = 1; i < mark.size(); ++i)
        if (commonness(static_cast<unsigned char>(mark[i])) < commonness(static_cast<unsigned char>(mark[anchor_])))
            anchor_ = i;
}

bool BodyMark::in(std::string_view body) const {
    if (body.size() < mark_.size())
        return false;
    std::size_t boundary = 0; // a known character start at or before each candidate
    const char* const begin = body.data();
    const char* at = begin + anchor_;
    const char* const last = begin + (body.size() - mark_.size()) + anchor_; // the last anchor place
    while (at <= last) {
        const auto* hit = static_cast<const char*>(std::memchr(at, mark_[anchor_], last - at + 1));
        if (!hit)
            return false;
        const auto candidate = static_cast<std::size_t>(hit - begin) - anchor_;
        at = hit + 1;
        if (body.compare(candidate, mark_.size(), mark_) != 0)
            continue;
        while (boundary < candidate)
            boundary += text::char_length(body, boundary);
        if (boundary == candidate)
            return true; // a match that starts on a trail byte is no match
    }
    return false;
}

} // namespace harvest
