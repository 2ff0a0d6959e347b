// The table-driven GBK decoding must give exactly the units of ICU's converter, which
// the Debian build's code pages stand on. The Windows build decodes through the
// system's converter instead and is held to the same results by the code-page tests
// both builds run.
#include <gtest/gtest.h>

#include "platform/utf16_conversion.h"
#include "random_mix.h"

#ifdef _WIN32

TEST(CodePageIcu, DecodesAsIcuDoes) {
    GTEST_SKIP() << "ICU, the reference of these tests, is only part of the Debian build";
}

#else

#include <unicode/ucnv.h>

namespace {

using platform::CodePage;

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
        const std::string bytes = platform_test::random_mix(pieces, random);
        ASSERT_EQ(platform::to_utf16(bytes, CodePage::gbk), icu_gbk_to_utf16(bytes)) << "round " << round;
    }
}

} // namespace

#endif
