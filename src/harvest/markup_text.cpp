/*
 * Turns pieces of GBK markup into plain GBK text. decode_entities finds each "&...;" reference,
 * reads a number or one of a fixed set of names as a code point, and writes that code point back
 * in GBK. A code point goes to GBK by way of UTF-16 and the platform conversion. A character GBK
 * lacks becomes "?" or its UTF-8 bytes percent-encoded, as the caller chooses. visible_text first
 * drops comments and tags, then decodes references, then collapses white space and trims the
 * result.
 */
#include "harvest/markup_text.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/utf16_conversion.h"
#include "text/gbk.h"

namespace harvest {

namespace {

// This is given for a numeric reference to 0 or past U+10FFFF, and it is what an invalid code
// point percent-encodes as.
constexpr char32_t replacement_character = 0xFFFD;

// The references a result page writes in titles; the rest are written as numbers.
constexpr std::array<std::pair<std::string_view, char32_t>, 22> named_entities{{
    {"amp", U'&'},     {"lt", U'<'},      {"gt", U'>'},       {"quot", U'"'},    {"apos", U'\''},    {"nbsp", 0xA0},
    {"ensp", 0x2002},  {"emsp", 0x2003},  {"thinsp", 0x2009}, {"middot", 0xB7},  {"hellip", 0x2026}, {"mdash", 0x2014},
    {"ndash", 0x2013}, {"lsquo", 0x2018}, {"rsquo", 0x2019},  {"ldquo", 0x201C}, {"rdquo", 0x201D},  {"times", 0xD7},
    {"divide", 0xF7},  {"copy", 0xA9},    {"reg", 0xAE},      {"yen", 0xA5},
}};

// Only single-byte characters are tested with this, so the trail byte of a double-byte character
// is never mistaken for white space.
bool is_ascii_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The code point of a reference body (what stands between "&" and ";"), if it is one.
std::optional<char32_t> reference_code_point(std::string_view body) {
    // A numeric body needs "#" and at least one more byte. "&#;" has the body "#", which is then
    // looked up as a name, is not found, and stays as written.
    if (body.size() >= 2 && body[0] == '#') {
        const bool hex = body[1] == 'x' || body[1] == 'X';
        const std::string_view digits = body.substr(hex ? 2 : 1);
        // At most 8 digits keeps the value within 32 bits: the largest is 0xFFFFFFFF in hex and
        // 99,999,999 in decimal.
        if (digits.empty() || digits.size() > 8)
            return std::nullopt;
        std::uint32_t value = 0;
        for (const char c : digits) {
            // The "#" form takes decimal digits only, so "&#1a;" is not a reference.
            const int digit = hex ? hex_value(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
            if (digit < 0)
                return std::nullopt;
            value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
        }
        // A value of 0 or past the Unicode range becomes U+FFFD. For example, "&#x110000;" does.
        // Surrogates pass here and are refused by code_point_to_gbk.
        return value == 0 || value > 0x10FFFF ? replacement_character : static_cast<char32_t>(value);
    }
    // Names match exactly, with letter case, so "&AMP;" stays as written.
    for (const auto& [name, code_point] : named_entities)
        if (body == name)
            return code_point;
    return std::nullopt;
}

// The UTF-8 bytes of a code point, each as "%XX".
std::string percent_encoded(char32_t code_point) {
    char bytes[4];
    std::size_t length = 0;
    // The standard UTF-8 forms. For example, U+00E9 gives 0xC0|3 = C3 and 0x80|0x29 = A9, so the
    // result is "%C3%A9".
    if (code_point < 0x80) {
        bytes[length++] = static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        bytes[length++] = static_cast<char>(0xC0 | (code_point >> 6));
        bytes[length++] = static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        bytes[length++] = static_cast<char>(0xE0 | (code_point >> 12));
        bytes[length++] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        bytes[length++] = static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        bytes[length++] = static_cast<char>(0xF0 | (code_point >> 18));
        bytes[length++] = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        bytes[length++] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        bytes[length++] = static_cast<char>(0x80 | (code_point & 0x3F));
    }
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        out += '%';
        out += digits[byte >> 4];
        out += digits[byte & 0x0F];
    }
    return out;
}

} // namespace

std::string code_point_to_gbk(char32_t code_point, Unspellable unspellable) {
    // This comes before the ASCII case, since U+00A0 is no ASCII value and GBK has no no-break
    // space.
    if (code_point == 0xA0)
        return " ";
    // ASCII comes through as itself, control characters included, so "&#10;" gives a line feed.
    if (code_point < 0x80)
        return std::string(1, static_cast<char>(code_point));
    const bool valid = code_point <= 0x10FFFF && (code_point < 0xD800 || code_point > 0xDFFF);
    if (valid) {
        std::u16string utf16;
        if (code_point < 0x10000) {
            utf16 += static_cast<char16_t>(code_point);
        } else {
            // A code point past U+FFFF becomes a surrogate pair. For U+1F600: 0xF600 >> 10 = 0x3D
            // gives D83D, and 0xF600 & 0x3FF = 0x200 gives DE00.
            utf16 += static_cast<char16_t>(0xD800 + ((code_point - 0x10000) >> 10));
            utf16 += static_cast<char16_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF));
        }
        std::string gbk = platform::from_utf16(utf16, platform::CodePage::gbk, platform::Unmappable::stop);
        // An empty conversion result is taken to mean that GBK cannot spell the character.
        if (!gbk.empty())
            return gbk;
    }
    if (unspellable == Unspellable::question_mark || !valid)
        return unspellable == Unspellable::question_mark ? "?" : percent_encoded(replacement_character);
    return percent_encoded(code_point);
}

std::string decode_entities(std::string_view gbk, Unspellable unspellable) {
    std::string out;
    out.reserve(gbk.size());
    std::size_t i = 0;
    // "&" and ";" lie below 0x40, so they are never the trail byte of a GBK character.
    while (i < gbk.size()) {
        const std::size_t amp = gbk.find('&', i);
        if (amp == std::string_view::npos)
            break;
        out.append(gbk.substr(i, amp - i));
        const std::size_t semicolon = gbk.find(';', amp + 1);
        // Known references are short; a far-off ";" belongs to something else.
        const bool near = semicolon != std::string_view::npos && semicolon - amp <= 12;
        const std::optional<char32_t> code_point =
            near ? reference_code_point(gbk.substr(amp + 1, semicolon - amp - 1)) : std::nullopt;
        if (code_point) {
            out += code_point_to_gbk(*code_point, unspellable);
            i = semicolon + 1;
        } else {
            // Only the "&" is passed. The search resumes right after it, so a later "&" inside the
            // failed body is still tried: "&&amp;" gives "&&".
            out += '&';
            i = amp + 1;
        }
    }
    // Whatever follows the last reference, or the whole text when there is no "&", is copied
    // unchanged.
    out.append(gbk.substr(std::min(i, gbk.size())));
    return out;
}

std::string visible_text(std::string_view markup) {
    // Walked character by character: a lead byte at a bad place takes the next byte
    // with it, as everywhere else in the tool.
    std::string untagged;
    untagged.reserve(markup.size());
    std::size_t i = 0;
    while (i < markup.size()) {
        const char c = markup[i];
        // A "<" starts markup only before a letter, "/" or "!", so "a < b" stays text.
        const bool tag_start = c == '<' && i + 1 < markup.size() &&
                               (is_ascii_letter(markup[i + 1]) || markup[i + 1] == '/' || markup[i + 1] == '!');
        if (tag_start && markup.substr(i).starts_with("<!--")) {
            // A comment ends at "-->", whatever it holds.
            const std::size_t close = markup.find("-->", i + 4);
            // An unclosed comment falls through to the tag rule and ends at the first ">" after
            // it.
            if (close != std::string_view::npos) {
                i = close + 3;
                continue;
            }
        }
        if (tag_start) {
            const std::size_t close = markup.find('>', i + 1);
            // A "<" with no ">" after it is kept as text.
            if (close != std::string_view::npos) {
                i = close + 1;
                continue;
            }
        }
        const std::size_t length = text::char_length(markup, i);
        untagged.append(markup.substr(i, length));
        i += length;
    }
    // Decoding comes after the tags are gone, so "&lt;b&gt;" ends up as the text "<b>" instead of
    // being stripped.
    const std::string decoded = decode_entities(untagged);
    std::string collapsed;
    collapsed.reserve(decoded.size());
    bool after_space = false;
    // Each run of ASCII white space becomes one space. A no-break space is already " " after
    // decoding, so it joins the run. For example, "a \t&nbsp;\n b" gives "a b".
    for (std::size_t k = 0; k < decoded.size();) {
        const std::size_t length = text::char_length(decoded, k);
        if (length == 1 && is_ascii_space(decoded[k])) {
            if (!after_space)
                collapsed += ' ';
            after_space = true;
        } else {
            collapsed.append(decoded, k, length);
            after_space = false;
        }
        k += length;
    }
    return text::trimmed(collapsed);
}

} // namespace harvest
