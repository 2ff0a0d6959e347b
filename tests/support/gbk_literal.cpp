/*
 * Converts text between UTF-8 and GBK bytes by passing it through UTF-16 with the platform
 * converters, one way in each function.
 */
#include "support/gbk_literal.h"

#include "platform/utf16_conversion.h"

namespace test_support {

std::string gbk(std::u8string_view utf8) {
    // The char8_t data is viewed as plain char bytes with the same length, as the converter takes
    // them.
    const std::string_view bytes(reinterpret_cast<const char*>(utf8.data()), utf8.size());
    return platform::from_utf16(platform::to_utf16(bytes, platform::CodePage::utf8), platform::CodePage::gbk);
}

std::string utf8(std::string_view gbk_text) {
    return platform::from_utf16(platform::to_utf16(gbk_text, platform::CodePage::gbk), platform::CodePage::utf8);
}

} // namespace test_support
