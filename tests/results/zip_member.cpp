/*
 * Pulls one named member out of a zip archive held in memory. It finds the
 * end-of-central-directory record and walks the central directory entries to the matching name. It
 * then follows that entry's local header to the data and returns it as stored or inflated with
 * zlib. Any failed bounds or signature check returns nothing.
 */
#include "zip_member.h"

#include <zlib.h>

#include <cstdint>

namespace results_test {

namespace {

// Assembles `size` bytes at `at` as little-endian, last byte first; for example, bytes 50 4B 05 06
// give 0x06054b50. Callers check the bounds.
std::uint32_t read_le(std::string_view bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// A negative window size selects raw deflate, which is how zip stores data without a zlib header.
// The output buffer is sized to the expected length. A single Z_FINISH call succeeds only if the
// stream ends having produced exactly `size` bytes.
std::optional<std::string> inflate_raw(std::string_view data, std::size_t size) {
    std::string out(size, '\0');
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    if (status != Z_STREAM_END || stream.total_out != size)
        return std::nullopt;
    return out;
}

} // namespace

std::optional<std::string> zip_member(std::string_view archive, std::string_view name) {
    // The end-of-central-directory record: 22 bytes and a comment of up to 64 KiB.
    constexpr std::size_t end_size = 22;
    if (archive.size() < end_size)
        return std::nullopt;
    std::size_t end = archive.size() - end_size;
    // Scans backward one byte at a time from the last place a record fits. It gives up at the
    // start of the archive or beyond the longest possible comment.
    while (read_le(archive, end, 4) != 0x06054b50) {
        if (end == 0 || archive.size() - end > end_size + 0xffff)
            return std::nullopt;
        --end;
    }
    // The record holds the entry count at offset 10 and the central directory's start at offset
    // 16.
    const std::size_t entries = read_le(archive, end + 10, 2);
    std::size_t entry = read_le(archive, end + 16, 4);
    for (std::size_t i = 0; i < entries; ++i) {
        if (entry + 46 > archive.size() || read_le(archive, entry, 4) != 0x02014b50)
            return std::nullopt;
        const std::uint32_t method = read_le(archive, entry + 10, 2);
        const std::size_t packed = read_le(archive, entry + 20, 4);
        const std::size_t size = read_le(archive, entry + 24, 4);
        const std::size_t name_length = read_le(archive, entry + 28, 2);
        const std::size_t header = read_le(archive, entry + 42, 4);
        const std::string_view entry_name = archive.substr(entry + 46, name_length);
        // The cursor moves past the name, extra field and comment before the name is compared, so
        // a mismatch continues with the next entry.
        entry += 46 + name_length + read_le(archive, entry + 30, 2) + read_le(archive, entry + 32, 2);
        if (entry_name != name)
            continue;
        if (header + 30 > archive.size() || read_le(archive, header, 4) != 0x04034b50)
            return std::nullopt;
        // The local header's own name and extra lengths are used, since they may differ from the
        // central entry's.
        const std::size_t data = header + 30 + read_le(archive, header + 26, 2) + read_le(archive, header + 28, 2);
        if (data + packed > archive.size())
            return std::nullopt;
        // Method 0 is stored and method 8 is deflated; any other method returns nothing.
        if (method == 0)
            return std::string(archive.substr(data, packed));
        if (method == 8)
            return inflate_raw(archive.substr(data, packed), size);
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace results_test
