#pragma once

// The rows of a command-line run: kept for the output file, and each one written to the
// rows file beside it the moment it is listed (one line per row, as the journal of
// unsaved rows writes them), so that a kill loses none.

#include <string>
#include <vector>

#include "run/result_rows.h"

namespace app::command {

class CommandRows : public run::ResultRows {
public:
    // Creates or empties the rows file (GBK path); ok() says whether it could.
    explicit CommandRows(std::string gbk_path);
    ~CommandRows() override;
    CommandRows(const CommandRows&) = delete;
    CommandRows& operator=(const CommandRows&) = delete;

    bool ok() const { return fd_ >= 0; }
    const std::vector<results::ResultRow>& rows() const { return rows_; }
    // The rows file is no longer needed: the output holds every row.
    void remove_file();

    int row_count() const override { return static_cast<int>(rows_.size()); }
    int append_row(results::ResultRow row) override;
    void clear() override {}

private:
    const std::string path_; // GBK
    int fd_ = -1;
    std::vector<results::ResultRow> rows_;
};

} // namespace app::command
