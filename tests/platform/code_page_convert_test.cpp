#include "platform/utf16_conversion.h"
#include "random_mix.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

// The one-pass conversion must give exactly the bytes of the two-step one through
// UTF-16, for valid and invalid input alike.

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
        const std::string bytes = platform_test::random_mix(pieces, random);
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
} // namespace
