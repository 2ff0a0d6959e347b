/*
 * Whole-file reads, writes and existence checks that first turn each GBK path into a UTF-8 native
 * name, by way of UTF-16.
 */
#include "platform/file_io.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/utf16_conversion.h"
#include "platform/native_file.h"

namespace platform {

std::string to_native_path(std::string_view gbk_path) {
    return from_utf16(to_utf16(gbk_path, CodePage::gbk), CodePage::utf8);
}

std::string from_native_path(std::string_view native_path) {
    return from_utf16(to_utf16(native_path, CodePage::utf8), CodePage::gbk);
}

std::optional<std::string> read_file(std::string_view gbk_path) {
    std::ifstream in(native_file::fs_path(to_native_path(gbk_path)), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes;
    char buffer[64 * 1024];
    // Reads 64 KiB at a time; the gcount test keeps the last short chunk, where read fails at end
    // of file but still delivered bytes.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    // Only bad() is a failure; the end-of-file and fail bits left by the last short read are
    // expected.
    if (in.bad())
        return std::nullopt;
    return bytes;
}

bool write_file(std::string_view gbk_path, std::string_view bytes) {
    std::ofstream out(native_file::fs_path(to_native_path(gbk_path)), std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes, so a write or flush that failed shows in fail() afterwards.
    out.close();
    return !out.fail();
}

bool write_new_file(std::string_view gbk_path, std::string_view bytes) {
    const std::string native = to_native_path(gbk_path);
    const int fd = native_file::open_for_write(native, native_file::Open::create_new);
    if (fd < 0)
        return false;
    bool ok = native_file::write_all(fd, bytes);
    // The descriptor is closed even after a failed write; ok stays false if either step failed.
    ok = native_file::close(fd) && ok;
    if (!ok)
        native_file::remove(native); // a half-written file of ours would block the number
    return ok;
}

bool file_exists(std::string_view gbk_path) {
    std::error_code error;
    // The error_code form reports a file that cannot be checked as absent instead of throwing.
    return std::filesystem::exists(native_file::fs_path(to_native_path(gbk_path)), error);
}

} // namespace platform
