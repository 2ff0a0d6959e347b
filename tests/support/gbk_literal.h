#pragma once

// GBK test texts written in their UTF-8 spelling: gbk(u8"主关键词") gives GBK bytes.

#include <string>
#include <string_view>

namespace test_support {

std::string gbk(std::u8string_view utf8);

// The UTF-8 spelling of a GBK text, for readable assertion messages.
std::string utf8(std::string_view gbk_text);

// The bytes of a UTF-8 literal, as a service sends them: utf8_bytes(u8"中国").
inline std::string utf8_bytes(std::u8string_view text) {
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

} // namespace test_support
