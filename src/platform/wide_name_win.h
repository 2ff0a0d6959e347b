#pragma once

// A UTF-8 file name (file_io.h's native form) as the wide-character name Windows' own
// calls take. Windows builds only.

#include <windows.h>

#include <string>

namespace platform {

inline std::wstring wide_name(const std::string& utf8) {
    if (utf8.empty())
        return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), result.data(), length);
    return result;
}

} // namespace platform
