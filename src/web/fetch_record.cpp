#include "web/fetch_record.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace web {

namespace {

// The layout: a tag, the slot count, then every slot as its byte length and its bytes.
// Counts are 8-byte little-endian numbers, so the layout does not depend on the host.
constexpr std::string_view RECORD_TAG = "SHFR";
constexpr std::size_t COUNT_BYTES = 8;

void put_count(std::string& out, std::uint64_t value) {
    for (std::size_t i = 0; i < COUNT_BYTES; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::optional<std::uint64_t> take_count(MemoryFile& file) {
    const auto bytes = file.read(COUNT_BYTES);
    if (!bytes)
        return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < COUNT_BYTES; ++i)
        value |= std::uint64_t{static_cast<unsigned char>((*bytes)[i])} << (8 * i);
    return value;
}

} // namespace

void MemoryFile::write(std::string_view bytes) {
    const std::size_t overlap = std::min(bytes.size(), bytes_.size() - position_);
    bytes_.replace(position_, overlap, bytes);
    position_ += bytes.size();
}

std::optional<std::string> MemoryFile::read(std::size_t count) {
    if (count > bytes_.size() - position_)
        return std::nullopt;
    std::string out = bytes_.substr(position_, count);
    position_ += count;
    return out;
}

bool write_record(MemoryFile& file, const FetchRecord& record) {
    try {
        std::size_t size = RECORD_TAG.size() + COUNT_BYTES;
        for (const auto& slot : record.slots)
            size += COUNT_BYTES + slot.size();
        // One allocation: a body of megabytes would otherwise be copied as the record grows.
        std::string out;
        out.reserve(size);
        out += RECORD_TAG;
        put_count(out, record.slots.size());
        for (const auto& slot : record.slots) {
            put_count(out, slot.size());
            out += slot;
        }
        file.write(out);
        file.truncate();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::optional<FetchRecord> read_record(MemoryFile& file) {
    const std::size_t start = file.position();
    const auto fail = [&]() -> std::optional<FetchRecord> {
        file.seek(start);
        return std::nullopt;
    };
    const auto tag = file.read(RECORD_TAG.size());
    if (!tag || *tag != RECORD_TAG)
        return fail();
    const auto count = take_count(file);
    // Every slot takes at least its length, which bounds a damaged count.
    if (!count || *count > (file.bytes().size() - file.position()) / COUNT_BYTES)
        return fail();
    FetchRecord record;
    record.slots.reserve(static_cast<std::size_t>(*count));
    for (std::uint64_t i = 0; i < *count; ++i) {
        const auto length = take_count(file);
        if (!length || *length > file.bytes().size() - file.position())
            return fail();
        record.slots.push_back(*file.read(static_cast<std::size_t>(*length)));
    }
    return record;
}

} // namespace web
