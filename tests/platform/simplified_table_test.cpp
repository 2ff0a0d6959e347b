// The shipped traditional-to-simplified table against ICU's transliterator, which it
// was taken from. Only the Debian build has ICU; on Windows the table is all there is.
#include <gtest/gtest.h>

#include "platform/utf16_conversion.h"

#ifndef _WIN32
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>
#endif

namespace {

TEST(SimplifiedTable, SameAsIcuForEveryCodePointAndInContext) {
#ifdef _WIN32
    GTEST_SKIP() << "ICU, the table's source, is only part of the Debian build";
#else
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> icu_map(
        icu::Transliterator::createInstance("Traditional-Simplified", UTRANS_FORWARD, status));
    ASSERT_TRUE(U_SUCCESS(status));
    // Every code point once, in runs, so that a rule that looks at its neighbours would
    // show up as a difference too.
    std::u16string all;
    for (UChar32 c = 0x20; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        icu::UnicodeString one(c);
        all.append(reinterpret_cast<const char16_t*>(one.getBuffer()), static_cast<std::size_t>(one.length()));
    }
    icu::UnicodeString expected(all.data(), static_cast<int32_t>(all.size()));
    icu_map->transliterate(expected);
    const std::u16string ours = platform::simplified_chinese(all);
    ASSERT_EQ(ours.size(), static_cast<std::size_t>(expected.length()));
    EXPECT_TRUE(ours == std::u16string_view(expected.getBuffer(), ours.size()))
        << "scripts/tables/make-simplified-table.sh regenerates the table";
#endif
}

TEST(SimplifiedTable, MapsAcrossPlanesAndKeepsUnpairedSurrogates) {
    EXPECT_EQ(platform::simplified_chinese(u"這個學習資料「國」"), u"这个学习资料“国”");
    std::u16string unpaired = u"國";
    unpaired += char16_t(0xDC00);
    unpaired += u"學";
    EXPECT_EQ(platform::simplified_chinese(unpaired), std::u16string(u"国") + char16_t(0xDC00) + u"学");
}

} // namespace
