/*
 * Exports the whole result list to a StagedFile in one go. A workbook goes through libxlsxwriter.
 * Text formats are formatted in blocks of rows, split between this thread and one helper thread,
 * and written in order. Both paths report progress every rows_per_block rows and return false only
 * when the progress callback cancels. export_rows leaves the file uncommitted on a cancel and
 * commits it otherwise, taking any failure from the file.
 */
#include "results/export_rows.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/staged_file.h"
#include "results/export_columns.h"
#include "results/results_texts.h"
#include "results/workbook_rows.h"
#include "text/code_page.h"

namespace results {

namespace {

constexpr std::size_t rows_per_block = 4096; // also the rows between two reports of the progress

bool report(const ExportProgress& progress, std::size_t done) {
    // Without a callback, an export is never cancelled.
    return !progress || progress(done);
}

// The text of rows [begin, end).
void format_rows(std::string& out, const std::vector<ResultRow>& rows, std::size_t begin, std::size_t end,
                 ExportFormat format, const DomainKeys& keys) {
    std::string host;
    ConversionMemo memo;
    for (std::size_t i = begin; i < end; ++i) {
        const ResultRow& row = rows[i];
        // host is reused for every row, so domain is valid only until the next row's key.
        const std::string_view domain = keys.domain_key(row.site_url, host);
        if (format == ExportFormat::json_lines)
            append_json_line(out, row, domain, memo);
        else
            append_csv_row(out, row, domain, format == ExportFormat::csv_utf8, memo);
    }
}

bool write_text_rows(platform::StagedFile& file, const std::vector<ResultRow>& rows, ExportFormat format,
                     const DomainKeys& keys, const ExportProgress& progress) {
    std::string head;
    if (format == ExportFormat::csv_utf8) {
        head += "\xEF\xBB\xBF";
        append_csv_header(head, true);
    } else if (format == ExportFormat::csv_gbk) {
        append_csv_header(head, false);
    }
    // A failed write is not a cancel, so true is returned and export_rows goes on to read the
    // file's error.
    if (!file.write(head))
        return true;

    // The domain lookups and conversions cost more than the writing, so rows are
    // formatted in blocks by this thread and a helper at once, each taking the next block
    // not yet taken, a few blocks ahead of the writing; this thread also writes the
    // finished blocks in order (and reports the progress), while the helper goes on.
    const std::size_t blocks = (rows.size() + rows_per_block - 1) / rows_per_block;
    constexpr std::size_t ahead = 4;
    // Block b is formatted into slot b % ahead. can_take keeps next below written + ahead, so no
    // slot is taken again before its block is written. ready marks a slot whose text is complete.
    std::array<std::string, ahead> texts;
    std::array<bool, ahead> ready{};
    std::size_t next = 0;    // the next block to format
    std::size_t written = 0; // blocks written
    bool stop = false;
    std::mutex mutex;
    std::condition_variable changed;
    const auto format_block = [&](std::size_t block) {
        std::string& text = texts[block % ahead];
        text.clear();
        format_rows(text, rows, block * rows_per_block, std::min(rows.size(), (block + 1) * rows_per_block), format,
                    keys);
    };
    const auto can_take = [&] { return next < blocks && next < written + ahead; };

    // The helper sleeps until it may take a block, all blocks are taken, or stop is set. It
    // formats outside the lock and notifies when its block is ready, which wakes the writing loop.
    std::jthread helper([&] {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stop || next == blocks || can_take(); });
            if (stop || next == blocks)
                return;
            const std::size_t block = next++;
            lock.unlock();
            format_block(block);
            lock.lock();
            ready[block % ahead] = true;
            changed.notify_all();
        }
    });
    bool finished = true; // false: cancelled
    std::unique_lock lock(mutex);
    while (written < blocks) {
        // The slot of block written is not taken again until written is incremented, so its text
        // is written outside the lock.
        if (ready[written % ahead]) {
            const std::size_t block = written;
            lock.unlock();
            const std::size_t done = std::min(rows.size(), (block + 1) * rows_per_block);
            const bool write_ok = file.write(texts[block % ahead]);
            // A failed write ends the loop without counting as a cancel. The last block is not
            // reported, so 10000 rows report 4096 and 8192 only.
            finished = !write_ok || done == rows.size() || report(progress, done);
            lock.lock();
            ready[block % ahead] = false;
            ++written;
            changed.notify_all();
            if (!write_ok || !finished)
                break;
        } else if (can_take()) {
            const std::size_t block = next++;
            lock.unlock();
            format_block(block);
            lock.lock();
            ready[block % ahead] = true;
        } else {
            changed.wait(lock, [&] { return ready[written % ahead]; });
        }
    }
    // stop wakes a waiting helper so it returns. It is joined before the captured locals go out of
    // scope.
    stop = true;
    changed.notify_all();
    lock.unlock();
    helper.join();
    return finished;
}

// Writes the workbook over the staged file by name; false when cancelled.
bool write_workbook(platform::StagedFile& file, const std::vector<ResultRow>& rows, const DomainKeys& keys,
                    const ExportProgress& progress) {
    // The header takes the sheet's first row, hence rows + 1.
    if (rows.size() + 1 > LXW_ROW_MAX) {
        file.fail(text::ansi_to_utf8(results_texts::too_many_rows_for_sheet()));
        return true;
    }
    // The staged file is closed so that libxlsxwriter can write the temporary file by its own
    // name.
    file.close();
    // Rows are written in order, so the sheet can stream them to disk.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(file.native_temp_path().c_str(), &options);
    if (!workbook) {
        file.fail("cannot create the workbook");
        return true;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_error error = LXW_NO_ERROR;
    // Only the first error is kept, and the row loop stops at it.
    const auto note = [&](lxw_error result) {
        if (error == LXW_NO_ERROR)
            error = result;
    };
    note(write_sheet_header(sheet));
    std::string host;
    for (std::size_t i = 0; i < rows.size() && error == LXW_NO_ERROR; ++i) {
        // On a cancel, the workbook is freed without being closed, so nothing is written.
        if (i % rows_per_block == 0 && i > 0 && !report(progress, i)) {
            lxw_workbook_free(workbook);
            return false;
        }
        const ResultRow& row = rows[i];
        // Row i goes to sheet row i + 1, below the header.
        note(write_sheet_row(sheet, static_cast<lxw_row_t>(i + 1), row, keys.domain_key(row.site_url, host)));
    }
    note(workbook_close(workbook));
    if (error != LXW_NO_ERROR)
        file.fail(lxw_strerror(error));
    return true;
}

} // namespace

ExportOutcome export_rows(const std::vector<ResultRow>& rows, ExportFormat format, std::string_view gbk_target,
                          const DomainKeys& keys, const ExportProgress& progress) {
    ExportOutcome outcome;
    platform::StagedFile file(gbk_target);
    const bool finished =
        file.ok() && (format == ExportFormat::xlsx ? write_workbook(file, rows, keys, progress)
                                                   : write_text_rows(file, rows, format, keys, progress));
    if (file.ok() && !finished) {
        outcome.cancelled = true;
        return outcome;
    }
    outcome.written = file.commit();
    outcome.error = file.error();
    return outcome;
}

} // namespace results
