#include "platform/code_page.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <random>
#include <string>
#include <vector>

// The one-pass conversion must give exactly the bytes of the two-step one through
// UTF-16, for valid and invalid input alike; the table-driven GBK decoding exactly the
// units of ICU's converter.

namespace {

using platform::CodePage;

std::string two_step(const std::string& bytes, CodePage from, CodePage to) {
    return platform::from_utf16(platform::to_utf16(bytes, from), to);
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Every code point, in runs of 256, so that mappings, best-fit fallbacks and
// substitutions are all compared.

// About 40 KB of the given pieces with random single bytes between them.
std::string random_mix(const std::vector<std::string>& pieces, std::mt19937& random) {
    std::string bytes;
    while (bytes.size() < 40000) {
        if (random() % 4 == 0)
            bytes += static_cast<char>(random() % 256);
        else
            bytes += pieces[random() % pieces.size()];
    }
    return bytes;
}

TEST(CodePageConvert, EveryCodePointFromUtf8ToGbk) {
    for (char32_t start = 0; start < 0x110000; start += 256) {
        if (start >= 0xD800 && start < 0xE000)
            continue;
        std::string utf8;
        for (char32_t c = start; c < start + 256; ++c)
            append_utf8(utf8, c);
        ASSERT_EQ(platform::convert(utf8, CodePage::utf8, CodePage::gbk), two_step(utf8, CodePage::utf8, CodePage::gbk))
            << "block at U+" << std::hex << static_cast<unsigned>(start);
    }
}

// Every two-byte combination, mapped or not, each followed by an ASCII byte that may
// or may not be taken as a trail byte.
TEST(CodePageConvert, EveryBytePairFromGbkToUtf8) {
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        std::string gbk;
        for (int trail = 0; trail <= 0xFF; ++trail) {
            gbk += static_cast<char>(lead);
            gbk += static_cast<char>(trail);
            gbk += 'a';
        }
        ASSERT_EQ(platform::convert(gbk, CodePage::gbk, CodePage::utf8), two_step(gbk, CodePage::gbk, CodePage::utf8))
            << "lead byte " << lead;
    }
}

// Random mixes of valid, cut and invalid sequences, long enough to cross many of the
// internal chunk boundaries.
TEST(CodePageConvert, RandomBytesGiveTheSameResultBothWays) {
    const std::vector<std::string> pieces = {"a",
                                             "<div>",
                                             "\xE4\xB8\xAD",
                                             "\xE0\x80\xAF",
                                             "\xEF\xBB\xBF",
                                             "\xEF\xBF\xBF",
                                             "\xDF\xBF",
                                             "\xE2\x82\xAC",
                                             "\xF0\x9F\x98\x80",
                                             "\x80",
                                             "\xC0\xAF",
                                             "\xED\xA0\x80",
                                             "\xE4\xB8",
                                             "\xF4\x90\x80\x80",
                                             "\xC2\xA0",
                                             "\xEF\xBF\xBD",
                                             "\xD6\xD0",
                                             "\xA1\xA1",
                                             "\x81",
                                             "\xFF",
                                             std::string(1, '\0')};
    std::mt19937 random(20240607);
    for (int round = 0; round < 40; ++round) {
        const std::string bytes = random_mix(pieces, random);
        for (const auto& [from, to] :
             {std::pair{CodePage::utf8, CodePage::gbk}, std::pair{CodePage::gbk, CodePage::utf8},
              std::pair{CodePage::big5, CodePage::utf8}}) {
            ASSERT_EQ(platform::convert(bytes, from, to), two_step(bytes, from, to)) << "round " << round;
        }
    }
}

// A text that grows threefold overflows the first output size several times over.
TEST(CodePageConvert, OutputLongerThanTheFirstGuess) {
    const std::string euros(100000, '\x80');
    std::string expected;
    for (std::size_t i = 0; i < euros.size(); ++i)
        expected += "\xE2\x82\xAC";
    EXPECT_EQ(platform::convert(euros, CodePage::gbk, CodePage::utf8), expected);
}

// A conversion that stopped at an unmappable character leaves no trace on the next.
TEST(CodePageConvert, AfterAStoppedEncoding) {
    EXPECT_EQ(platform::from_utf16(u"a\U0001F600b", CodePage::gbk, platform::Unmappable::stop), "a");
    EXPECT_EQ(platform::convert("a\xF0\x9F\x98\x80"
                                "b",
                                CodePage::utf8, CodePage::gbk),
              "a?b");
}

// ICU's windows-936-2000 converter alone, set up as the code-page layer sets it up.
std::u16string icu_gbk_to_utf16(const std::string& bytes) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("windows-936-2000", &status);
    ucnv_setSubstChars(converter, "?", 1, &status);
    ucnv_setFallback(converter, true);
    std::u16string result(bytes.size() * 2 + 16, u'\0');
    const int32_t length = ucnv_toUChars(converter, result.data(), static_cast<int32_t>(result.size()), bytes.data(),
                                         static_cast<int32_t>(bytes.size()), &status);
    ucnv_close(converter);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    result.resize(static_cast<std::size_t>(length));
    return result;
}

// Every byte pair, mapped, unmapped or invalid, next to bytes that may be taken as a
// trail byte ("a"), that never are ("0"), another lead byte, or nothing at all.
TEST(CodePageConvert, EveryBytePairDecodesAsIcuDoes) {
    for (const std::string separator : {"a", "0", "\xD6", ""}) {
        for (int lead = 0x80; lead <= 0xFF; ++lead) {
            std::string gbk;
            for (int trail = 0; trail <= 0xFF; ++trail) {
                gbk += static_cast<char>(lead);
                gbk += static_cast<char>(trail);
                gbk += separator;
            }
            ASSERT_EQ(platform::to_utf16(gbk, CodePage::gbk), icu_gbk_to_utf16(gbk))
                << "lead byte " << lead << " separator \"" << separator << "\"";
        }
    }
}

// A text cut after a lead byte, or after any other byte, wherever the cut falls.
TEST(CodePageConvert, EveryByteAtTheEndDecodesAsIcuDoes) {
    for (const std::string before : {"", "a", "abcdefgh", "\xD6\xD0", "\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4\xD6"}) {
        for (int last = 0; last <= 0xFF; ++last) {
            const std::string gbk = before + static_cast<char>(last);
            ASSERT_EQ(platform::to_utf16(gbk, CodePage::gbk), icu_gbk_to_utf16(gbk))
                << "after \"" << before << "\" byte " << last;
        }
    }
}

// Random mixes of characters, invalid trails, cut sequences and bytes, long enough for
// many switches between the table and the converter.
TEST(CodePageConvert, RandomGbkDecodesAsIcuDoes) {
    const std::vector<std::string> pieces = {
        "a",    "<div class=\"c\">", "\xD6\xD0", "\xCE\xC4",          "\xA1\xA1", "\x80",
        "\xFF", "\x81\x30",          "\x81\x7F", "\xFE\xFE",          "\xA2\xA0", "\xAA\xA1",
        "\x81", "\xD7\xFA",          "\xFE\x50", std::string(1, '\0')};
    std::mt19937 random(20240608);
    for (int round = 0; round < 40; ++round) {
        const std::string bytes = random_mix(pieces, random);
        ASSERT_EQ(platform::to_utf16(bytes, CodePage::gbk), icu_gbk_to_utf16(bytes)) << "round " << round;
    }
}

} // namespace
