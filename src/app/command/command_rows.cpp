#include "app/command/command_rows.h"

#include "platform/file_io.h"
#include "platform/native_file.h"
#include "results/journal_format.h"

namespace app::command {

CommandRows::CommandRows(std::string gbk_path) : path_(std::move(gbk_path)) {
    fd_ = platform::native_file::open_for_write(platform::to_native_path(path_), platform::native_file::Open::truncate);
}

CommandRows::~CommandRows() {
    if (fd_ >= 0)
        platform::native_file::close(fd_);
}

int CommandRows::append_row(results::ResultRow row) {
    // On disk before the next row is asked for: the system keeps it through a kill.
    if (fd_ >= 0)
        platform::native_file::write_all(fd_, results::journal_line(row));
    rows_.push_back(std::move(row));
    return row_count() - 1;
}

void CommandRows::remove_file() {
    if (fd_ >= 0)
        platform::native_file::close(fd_);
    fd_ = -1;
    platform::native_file::remove(platform::to_native_path(path_));
}

} // namespace app::command
