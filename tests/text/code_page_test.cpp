#include "text/code_page.h"

#include "platform/utf16_conversion.h"
#include "support/gbk_literal.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using test_support::gbk;

std::string bytes(std::u8string_view utf8) {
    return std::string(reinterpret_cast<const char*>(utf8.data()), utf8.size());
}

struct Conversion {
    std::string input;
    std::string expected;
};

TEST(Utf8ToAnsi, Table) {
    const std::vector<Conversion> cases = {
        {"", ""},
        {"plain ASCII\r\n<a href=\"x\">", "plain ASCII\r\n<a href=\"x\">"},
        {"\xE4\xB8\xAD", "\xD6\xD0"},
        {bytes(u8"百度一下abc"), gbk(u8"百度一下abc")},
        {bytes(u8"é€"), "\xA8\xA6\x80"},
        // Characters GBK lacks become "?", and the rest is still converted.
        {bytes(u8"a😀b中"), "a?b\xD6\xD0"},
        {bytes(u8"한국"), "??"},
        // Invalid UTF-8: a stray byte, a cut sequence at the end.
        {"a\xFF"
         "b",
         "a?b"},
        {"a\xE4\xB8", "a?"},
        // Only the bytes before the first zero count.
        {std::string("ab\0\xE4\xB8\xAD", 5), "ab"},
        {std::string("\0ab", 3), ""},
    };
    for (const Conversion& c : cases)
        EXPECT_EQ(text::utf8_to_ansi(c.input), c.expected) << testing::PrintToString(c.input);
}

TEST(AnsiToUtf8, Table) {
    const std::vector<Conversion> cases = {
        {"", ""},
        {"abc\r\n", "abc\r\n"},
        {"\xD6\xD0", "\xE4\xB8\xAD"},
        {gbk(u8"主关键词 long tail"), bytes(u8"主关键词 long tail")},
        {"\x80", "\xE2\x82\xAC"},
        // A lead byte with nothing after it decodes to U+FFFD.
        {"a\xD6", "a\xEF\xBF\xBD"},
        {std::string("\xD6\xD0\0\xD6\xD0", 5), "\xE4\xB8\xAD"},
    };
    for (const Conversion& c : cases)
        EXPECT_EQ(text::ansi_to_utf8(c.input), c.expected) << testing::PrintToString(c.input);
}

// Every double-byte code the GBK table maps comes back unchanged through UTF-8.
TEST(AnsiToUtf8, EveryMappedDoubleByteCodeRoundTrips) {
    int mapped = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
            const std::string utf8 = text::ansi_to_utf8(code);
            if (utf8 == "\xEF\xBF\xBD")
                continue;
            ++mapped;
            ASSERT_EQ(text::utf8_to_ansi(utf8), code) << "code " << testing::PrintToString(code);
        }
    }
    // GBK proper has 21886 characters; the Windows table adds the user-defined areas.
    EXPECT_GE(mapped, 21886);
}

TEST(UrlEncode, Table) {
    const std::vector<Conversion> cases = {
        {"", ""},
        {"abc", "%61%62%63"},
        {"\t", "%09"},
        {"a b-._~/", "%61%20%62%2D%2E%5F%7E%2F"},
        {gbk(u8"中"), "%E4%B8%AD"},
        {gbk(u8"中a"), "%E4%B8%AD%61"},
        {std::string("a\0b", 3), "%61"},
    };
    for (const Conversion& c : cases)
        EXPECT_EQ(text::url_encode(c.input), c.expected) << testing::PrintToString(c.input);
}

TEST(Big5ToSimplified, Table) {
    const std::vector<Conversion> cases = {
        {"", ""},
        {"abc", "abc"},
        // 中華民國 -> 中华民国, 臺灣體育 -> 台湾体育
        {"\xA4\xA4\xB5\xD8\xA5\xC1\xB0\xEA", gbk(u8"中华民国")},
        {"\xBB\x4F\xC6\x57\xC5\xE9\xA8\x7C", gbk(u8"台湾体育")},
        // 簡體字與繁體字: same number of characters, all simplified.
        {"\xC2\xB2\xC5\xE9\xA6\x72\xBB\x50\xC1\x63\xC5\xE9\xA6\x72", gbk(u8"简体字与繁体字")},
        // U+2027 has no GBK code: "?" in its place, and the text goes on.
        {"a\xA1\x45z\xA4\xA4", "a?z\xD6\xD0"},
        {"a\xA4", "a?"},
        {std::string("\xA4\xA4\0\xA4\xA4", 5), "\xD6\xD0"},
    };
    for (const Conversion& c : cases)
        EXPECT_EQ(text::big5_to_simplified(c.input), c.expected) << testing::PrintToString(c.input);
}

// Large inputs: the output buffer must hold the worst growth (one GBK byte that
// becomes three UTF-8 bytes) without cutting the text.
TEST(CodePageLargeInput, TenMegabytes) {
    const std::size_t size = 10 * 1024 * 1024;
    const std::string worst_growth(size, '\xFF'); // U+F8F5 each, three UTF-8 bytes
    const std::string utf8 = text::ansi_to_utf8(worst_growth);
    ASSERT_EQ(utf8.size(), size * 3);
    EXPECT_EQ(utf8.substr(utf8.size() - 3), "\xEF\xA3\xB5");
    EXPECT_EQ(text::utf8_to_ansi(utf8), worst_growth);

    const std::string unit_gbk = gbk(u8"网址abc，搜索结果\r\n");
    const std::string unit_utf8 = bytes(u8"网址abc，搜索结果\r\n");
    std::string mixed_gbk;
    std::string mixed_utf8;
    while (mixed_utf8.size() < size) {
        mixed_gbk += unit_gbk;
        mixed_utf8 += unit_utf8;
    }
    EXPECT_TRUE(text::utf8_to_ansi(mixed_utf8) == mixed_gbk);
    EXPECT_TRUE(text::ansi_to_utf8(mixed_gbk) == mixed_utf8);
}

// The conversions run at once on the UI thread, a fetch thread and a run's thread.
TEST(CodePageThreads, ConcurrentCallsGiveTheSameResults) {
    const std::string gbk_text = gbk(u8"长尾关键词，网址 title");
    const std::string utf8_text = bytes(u8"长尾关键词，网址 title");
    const std::string big5_text = "\xA4\xA4\xB5\xD8\xA5\xC1\xB0\xEA";
    std::vector<int> failures(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                failures[t] += text::ansi_to_utf8(gbk_text) != utf8_text;
                failures[t] += text::utf8_to_ansi(utf8_text) != gbk_text;
                failures[t] += text::big5_to_simplified(big5_text) != gbk(u8"中华民国");
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

// The platform layer's own contract: what the text functions above rest on.
TEST(PlatformCodePage, SubstitutionAndStop) {
    using platform::CodePage;
    EXPECT_EQ(platform::to_utf16("a\xFF"
                                 "b",
                                 CodePage::utf8),
              u"a\uFFFD"
              "b");
    EXPECT_EQ(platform::to_utf16(std::string("a\0b", 3), CodePage::gbk), std::u16string(u"a\0b", 3));

    const std::u16string lacking = u"a\U0001F600b";
    EXPECT_EQ(platform::from_utf16(lacking, CodePage::gbk), "a?b");
    EXPECT_EQ(platform::from_utf16(lacking, CodePage::big5), "a?b");
    EXPECT_EQ(platform::from_utf16(lacking, CodePage::gbk, platform::Unmappable::stop), "a");

    std::u16string unpaired = u"a";
    unpaired += char16_t(0xD800);
    EXPECT_EQ(platform::from_utf16(unpaired + u"b", CodePage::gbk), "a?b");
    EXPECT_EQ(platform::from_utf16(unpaired, CodePage::gbk), "a?");
    EXPECT_EQ(platform::from_utf16(unpaired + u"b", CodePage::gbk, platform::Unmappable::stop), "a");
    EXPECT_EQ(platform::from_utf16(unpaired + u"b", CodePage::utf8), "a\xEF\xBF\xBD"
                                                                     "b");

    // The stop mode must not leak into the next call on the same thread.
    EXPECT_EQ(platform::from_utf16(lacking, CodePage::gbk), "a?b");

    EXPECT_EQ(platform::simplified_chinese(u"中華民國"), u"中华民国");
}

} // namespace
