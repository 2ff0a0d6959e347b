/*
 * Writes an export one row at a time, for callers that produce rows as they go. The constructor
 * opens the staged file and writes the header, add takes each row, and finish is called once to
 * complete and commit the file. A workbook gets its rows straight away. Text rows gather in a
 * buffer that is written whenever it reaches flush_bytes, with the rest written by finish.
 */
#include "results/export_stream.h"

#include <xlsxwriter.h>

#include "platform/staged_file.h"
#include "results/results_texts.h"
#include "results/workbook_rows.h"
#include "text/code_page.h"

namespace results {

namespace {

// One MiB of formatted text between writes.
constexpr std::size_t flush_bytes = 1 << 20;

} // namespace

struct ExportStream::State {
    ExportFormat format;
    platform::StagedFile file;
    std::vector<std::string> extra_headers;
    std::string buffer;
    ConversionMemo memo;
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    // Sheet row 0 holds the header.
    lxw_row_t next_row = 1;
    lxw_error error = LXW_NO_ERROR;

    State(ExportFormat chosen, std::string_view target, std::vector<std::string> headers)
        : format(chosen), file(target), extra_headers(std::move(headers)) {}

    bool write_buffer() {
        const bool ok = file.write(buffer);
        buffer.clear();
        return ok;
    }
};

ExportStream::ExportStream(ExportFormat format, std::string_view gbk_target, std::vector<std::string> extra_headers)
    : state_(std::make_unique<State>(format, gbk_target, std::move(extra_headers))) {
    State& s = *state_;
    // If the file did not open, nothing is set up, and add returns false from the first row.
    if (!s.file.ok())
        return;
    switch (format) {
    case ExportFormat::xlsx: {
        // The file is closed so that libxlsxwriter writes the temporary file by its name.
        s.file.close();
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.use_zip64 = LXW_TRUE;
        s.workbook = workbook_new_opt(s.file.native_temp_path().c_str(), &options);
        if (!s.workbook) {
            s.file.fail("cannot create the workbook");
            return;
        }
        s.sheet = workbook_add_worksheet(s.workbook, nullptr);
        s.error = write_sheet_header(s.sheet, s.extra_headers);
        break;
    }
    case ExportFormat::csv_utf8:
        s.buffer += "\xEF\xBB\xBF";
        append_csv_header(s.buffer, true, s.extra_headers);
        break;
    case ExportFormat::csv_gbk:
        append_csv_header(s.buffer, false, s.extra_headers);
        break;
    case ExportFormat::json_lines:
        break;
    }
}

ExportStream::~ExportStream() {
    // The workbook is freed here only when finish never closed it, since finish nulls the pointer.
    if (state_->workbook)
        lxw_workbook_free(state_->workbook);
}

bool ExportStream::add(const ResultRow& row, std::string_view domain_utf8, std::span<const Cell> extra) {
    State& s = *state_;
    // Once the file or the sheet has failed, every later add returns false.
    if (!s.file.ok() || s.error != LXW_NO_ERROR)
        return false;
    switch (s.format) {
    case ExportFormat::xlsx:
        // next_row has passed the header, so this check keeps the last row index below
        // LXW_ROW_MAX.
        if (s.next_row >= LXW_ROW_MAX) {
            s.file.fail(text::ansi_to_utf8(results_texts::too_many_rows_for_sheet()));
            return false;
        }
        s.error = write_sheet_row(s.sheet, s.next_row++, row, domain_utf8, extra);
        return s.error == LXW_NO_ERROR;
    case ExportFormat::csv_utf8:
    case ExportFormat::csv_gbk:
        append_csv_row(s.buffer, row, domain_utf8, s.format == ExportFormat::csv_utf8, s.memo, extra);
        break;
    case ExportFormat::json_lines:
        append_json_line(s.buffer, row, domain_utf8, s.memo, s.extra_headers, extra);
        break;
    }
    // The buffer is written once it reaches flush_bytes, and add then returns that write's result.
    return s.buffer.size() < flush_bytes || s.write_buffer();
}

ExportOutcome ExportStream::finish() {
    State& s = *state_;
    if (s.workbook) {
        // workbook_close also frees the workbook, so the pointer is cleared before the destructor
        // runs. Its error counts only when no earlier one was recorded.
        const lxw_error closed = workbook_close(s.workbook);
        s.workbook = nullptr;
        if (s.error == LXW_NO_ERROR)
            s.error = closed;
        if (s.error != LXW_NO_ERROR)
            s.file.fail(lxw_strerror(s.error));
    } else if (!s.buffer.empty()) {
        s.write_buffer();
    }
    ExportOutcome outcome;
    outcome.written = s.file.commit();
    outcome.error = s.file.error();
    return outcome;
}

} // namespace results
