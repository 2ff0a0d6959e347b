#pragma once

// A file written beside its target under a temporary name and renamed over the target
// only when complete, so a reader never sees half a file and a failed or abandoned
// write leaves any earlier file as it was.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class StagedFile {
public:
    // Creates a new, empty temporary file in the target's folder (a GBK path).
    explicit StagedFile(std::string_view gbk_target);
    ~StagedFile(); // removes the temporary file unless committed
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    bool ok() const { return error_.empty(); }
    // The system's reason for the first failure, empty while all went well.
    const std::string& error() const { return error_; }
    // The temporary file's name as the system knows it, for a writer that opens it by name.
    const std::string& native_temp_path() const { return temp_path_; }

    bool write(std::string_view bytes);
    // Closes our handle, for a writer that replaces the temporary file by name.
    void close();
    // Flushes the file to disk and renames it over the target.
    bool commit();
    // Notes a failure found by another writer, so commit refuses.
    void fail(std::string reason);

private:
    void fail_with_errno();

    std::string target_path_;
    std::string temp_path_;
    std::string error_;
    int fd_ = -1;
    bool committed_ = false;
    std::int64_t written_ = 0;
    std::int64_t handed_to_disk_ = 0; // bytes whose writing to the disk has been started
};

} // namespace platform
