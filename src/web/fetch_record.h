#pragma once

// The request and result of one raw-header fetch, handed between the caller and the
// worker thread through an in-memory file. The caller writes the request form, the
// worker rewinds and writes the result form over it, and the caller reads it back once
// the worker has ended.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/gbk.h"

namespace web {

// Slots of a record; the request form and the result form share slots 0, 1 and 5.
enum FetchSlot : std::size_t {
    SLOT_URL = 0,          // request: the URL
    SLOT_BODY = 0,         // result: the response body
    SLOT_METHOD = 1,       // request: "POST" or "GET"
    SLOT_COOKIES_BACK = 1, // result: the returned-cookies text
    SLOT_PROXY = 2,
    SLOT_HEADERS = 3,
    SLOT_POST_BYTES = 4,
    SLOT_COOKIES = 5,     // request: the cookie text to send
    SLOT_RAW_HEADERS = 5, // result: the raw response header block
    SLOT_FOLLOW = 6,      // "真" follows redirects, anything else does not
};

inline constexpr std::size_t FETCH_RECORD_SLOTS = 7;

struct FetchRecord {
    std::vector<text::ByteBlock> slots;

    // Extra slots dropped, missing ones added empty.
    void make_complete() { slots.resize(FETCH_RECORD_SLOTS); }
    bool is_complete() const { return slots.size() == FETCH_RECORD_SLOTS; }
};

// A byte stream held in memory, with one read/write position. Not thread-safe: the two
// threads that share one take turns.
class MemoryFile {
public:
    void rewind() { position_ = 0; }
    // Moves the position, at most to the end.
    void seek(std::size_t position) { position_ = std::min(position, bytes_.size()); }
    // Writes over the bytes at the position and past the end as needed.
    void write(std::string_view bytes);
    // The next `count` bytes, or nullopt (position unchanged) when fewer are left.
    std::optional<std::string> read(std::size_t count);
    // Drops everything after the position.
    void truncate() { bytes_.resize(position_); }

    std::size_t position() const { return position_; }
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
    std::size_t position_ = 0;
};

// Writes `record` at the file's position and ends the file after it. False when memory
// runs out.
bool write_record(MemoryFile& file, const FetchRecord& record);

// Reads a record at the file's position; nullopt when the bytes there are not a whole
// record (a damaged or cut stream never yields a half-read record).
std::optional<FetchRecord> read_record(MemoryFile& file);

} // namespace web
