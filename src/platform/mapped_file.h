#pragma once

// A whole file mapped read-only into memory, for reading a long file where it lies: no
// copy of its bytes, and the pages come from the system's cache many at a time where a
// buffer of the same size would be faulted in page by page. The file must not shrink
// while it is mapped (the journal of unsaved rows, read under its folder's lock).

#include <memory>
#include <string_view>

namespace platform {

class MappedFile {
public:
    explicit MappedFile(std::string_view gbk_path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // False when the file could not be opened or mapped.
    bool ok() const { return ok_; }
    // All bytes of the file; empty for an empty file. Valid while this object lives.
    std::string_view bytes() const { return bytes_; }

private:
    struct State;
    std::unique_ptr<State> state_;
    std::string_view bytes_;
    bool ok_ = false;
};

} // namespace platform
