/*
 * Decodes page bytes to UTF-8 with the Windows converters. The charset name, lower-cased, is
 * looked up in a fixed table of names and code pages; names not listed give nothing. The bytes
 * then go to UTF-16 and on to UTF-8, each step sized by a first call that has no output buffer.
 */
#include "platform/charset_decoding.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace platform {

namespace {

// The charset names pages use, with the Windows code page that decodes each.
constexpr std::array<std::pair<std::string_view, UINT>, 40> CODE_PAGES = {{
    {"utf-8", CP_UTF8},          {"utf8", CP_UTF8},         {"us-ascii", 20127},        {"ascii", 20127},
    {"iso-8859-1", 1252},        {"latin1", 1252},          {"windows-1252", 1252},     {"cp1252", 1252},
    {"iso-8859-2", 28592},       {"windows-1250", 1250},    {"windows-1251", 1251},     {"cp1251", 1251},
    {"koi8-r", 20866},           {"koi8-u", 21866},         {"iso-8859-5", 28595},      {"iso-8859-7", 28597},
    {"windows-1253", 1253},      {"iso-8859-9", 28599},     {"windows-1254", 1254},     {"iso-8859-8", 28598},
    {"windows-1255", 1255},      {"iso-8859-6", 28596},     {"windows-1256", 1256},     {"windows-1257", 1257},
    {"windows-1258", 1258},      {"iso-8859-15", 28605},    {"shift_jis", 932},         {"sjis", 932},
    {"x-sjis", 932},             {"euc-jp", 20932},         {"iso-2022-jp", 50220},     {"euc-kr", 949},
    {"ks_c_5601-1987", 949},     {"gbk", 936},              {"gb2312", 936},            {"x-gbk", 936},
    {"gb18030", 54936},          {"big5", 950},             {"tis-620", 874},           {"windows-874", 874},
}};

} // namespace

std::optional<std::string> charset_to_utf8(std::string_view charset, std::string_view bytes) {
    std::string name(charset);
    // Names are matched exactly after lower-casing. "Shift_JIS" finds "shift_jis", but a name with
    // surrounding spaces or an unlisted alias does not.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto known = std::find_if(CODE_PAGES.begin(), CODE_PAGES.end(),
                                    [&](const auto& entry) { return entry.first == name; });
    if (known == CODE_PAGES.end())
        return std::nullopt;
    // Empty input returns early as an empty string, since MultiByteToWideChar treats a zero length
    // as an error. It is checked after the lookup so an unknown charset still gives nothing.
    if (bytes.empty())
        return std::string();
    const int length = static_cast<int>(bytes.size());
    UINT code_page = known->second;
    // This first pass has no buffer and only returns the number of UTF-16 units the conversion
    // needs.
    int units = MultiByteToWideChar(code_page, 0, bytes.data(), length, nullptr, 0);
    if (units <= 0 && code_page == 54936) {
        // A system without GB18030's tables still reads its GBK part.
        code_page = 936;
        units = MultiByteToWideChar(code_page, 0, bytes.data(), length, nullptr, 0);
    }
    if (units <= 0)
        return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(code_page, 0, bytes.data(), length, wide.data(), units);
    // The same two-pass sizing from UTF-16 to UTF-8. A failed size of 0 yields an empty string
    // rather than nothing.
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(std::max(size, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, out.data(), size, nullptr, nullptr);
    return out;
}

} // namespace platform
