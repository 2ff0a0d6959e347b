#include "platform/file_io.h"

#include <cerrno>
#include <fstream>

#include <fcntl.h>
#include <system_error>
#include <unistd.h>

#include <filesystem>

#include "platform/code_page.h"

namespace platform {

std::string to_native_path(std::string_view gbk_path) {
    return from_utf16(to_utf16(gbk_path, CodePage::gbk), CodePage::utf8);
}

std::string from_native_path(std::string_view native_path) {
    return from_utf16(to_utf16(native_path, CodePage::utf8), CodePage::gbk);
}

std::optional<std::string> read_file(std::string_view gbk_path) {
    std::ifstream in(to_native_path(gbk_path), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes;
    char buffer[64 * 1024];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (in.bad())
        return std::nullopt;
    return bytes;
}

bool write_file(std::string_view gbk_path, std::string_view bytes) {
    std::ofstream out(to_native_path(gbk_path), std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return !out.fail();
}

bool write_new_file(std::string_view gbk_path, std::string_view bytes) {
    const std::string native = to_native_path(gbk_path);
    const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = write_all(fd, bytes);
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        ::unlink(native.c_str()); // a half-written file of ours would block the number
    return ok;
}

bool write_all(int fd, std::string_view bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool file_exists(std::string_view gbk_path) {
    std::error_code error;
    return std::filesystem::exists(to_native_path(gbk_path), error);
}

} // namespace platform
