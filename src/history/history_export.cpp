/*
 * Exports the history in the result list's formats, with three leading extra cells per site: its
 * first time seen, last time seen and count. The check cells follow. A SiteReader reads sites on
 * its own thread and hands over batches. This thread adds each row to an ExportStream and gives
 * every batch back to the reader for reuse. Progress is reported every 4096 rows, and the callback
 * can cancel. The stream is finished only when no row failed and nothing was cancelled; a reader
 * that stopped short gives the unreadable-history error instead.
 */
#include "history/history_export.h"

#include <array>
#include <chrono>
#include <cstdio>

#include "history/history_texts.h"
#include "history/site_reader.h"
#include "results/check_columns.h"
#include "results/export_stream.h"

namespace history {

namespace {

// Progress goes out after the 4096th row, the 8192nd, and so on, so a cancel is noticed at the
// next of these.
constexpr std::size_t rows_per_report = 4096;

} // namespace

std::string utc_text(std::int64_t ms) {
    // The calendar of <chrono>, not gmtime, whose buffer is shared between threads.
    using namespace std::chrono;
    // floor rounds toward the past. For example, -1 ms becomes -1 s, which is 1969-12-31 23:59:59
    // rather than the epoch.
    const sys_seconds at = floor<seconds>(sys_time<milliseconds>(milliseconds(ms)));
    const sys_days day = floor<days>(at);
    const year_month_day date(day);
    const hh_mm_ss time(at - day);
    const int year = static_cast<int>(date.year());
    const auto month = static_cast<unsigned>(date.month());
    const auto day_of_month = static_cast<unsigned>(date.day());
    const auto hours = static_cast<unsigned>(time.hours().count());
    const auto minutes = static_cast<unsigned>(time.minutes().count());
    const auto seconds = static_cast<unsigned>(time.seconds().count());
    // A negative year or one past 9999 does not fit the four fixed digits; snprintf writes its
    // sign and every digit.
    if (year < 0 || year > 9999) {
        char text[64];
        std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u:%02u", year, month, day_of_month, hours, minutes,
                      seconds);
        return text;
    }
    // An export writes two of these a row, so the digits are put in place by hand.
    std::string text = "0000-00-00 00:00:00";
    // Writes the digits right to left. For example, put(5, 7, 2) puts '7' at offset 6 and '0' at
    // offset 5.
    const auto put = [&text](std::size_t offset, unsigned value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            text[offset + static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
    };
    put(0, static_cast<unsigned>(year), 4);
    put(5, month, 2);
    put(8, day_of_month, 2);
    put(11, hours, 2);
    put(14, minutes, 2);
    put(17, seconds, 2);
    return text;
}

results::ExportOutcome export_history(SiteHistory& history, results::ExportFormat format, std::string_view gbk_target,
                                      const results::ExportProgress& progress) {
    std::vector<std::string> headers{history_texts::first_seen(), history_texts::last_seen(), history_texts::times()};
    for (std::string& header : results::check_headers())
        headers.push_back(std::move(header));
    results::ExportStream stream(format, gbk_target, std::move(headers));
    std::size_t done = 0;
    bool cancelled = false;
    bool written = true;
    // Rows the program recorded together share their times to the second.
    std::int64_t first_second = -1, last_second = -1;
    std::string first, last;
    // Formats again only when the second changes. Rows written together reuse the previous text.
    const auto text_of = [](std::int64_t ms, std::int64_t& second, std::string& text) {
        if (ms / 1000 != second) {
            second = ms / 1000;
            text = utc_text(ms);
        }
    };
    const auto add = [&](const SiteRecord& site) {
        text_of(site.first_seen_ms, first_second, first);
        text_of(site.last_seen_ms, last_second, last);
        // A site without a check passes nullptr, and its check cells come out as the empty kind.
        const auto check = results::check_export_cells(site.check ? &*site.check : nullptr);
        const std::array<results::Cell, 3 + results::CHECK_COLUMN_COUNT> extra{
            results::Cell{.kind = results::CellKind::text, .text = first},
            results::Cell{.kind = results::CellKind::text, .text = last},
            results::Cell{.kind = results::CellKind::count, .count = static_cast<int>(site.times)},
            check[0], check[1], check[2], check[3]};
        // add() returns false to stop the loop: on a failed write, or when progress asks to
        // cancel.
        if (!stream.add(site.row, site.domain, extra)) {
            written = false;
            return false;
        }
        if (++done % rows_per_report == 0 && progress && !progress(done)) {
            cancelled = true;
            return false;
        }
        return true;
    };
    // The sites are read on a thread of their own while this one writes them.
    SiteReader reader(history);
    // An empty batch means the reader has nothing more to give.
    while (written && !cancelled) {
        SiteReader::Batch batch = reader.next();
        if (batch.count == 0)
            break;
        std::size_t i = 0;
        while (i < batch.count && add(batch.sites[i]))
            ++i;
        // The batch goes back even when the loop stopped partway through it.
        reader.recycle(std::move(batch));
    }
    results::ExportOutcome outcome;
    if (cancelled) {
        outcome.cancelled = true;
        return outcome;
    }
    // read_all() is asked only when every row was written; otherwise the outcome comes from
    // finish().
    if (written && !reader.read_all()) {
        outcome.error = history_texts::history_unreadable();
        return outcome;
    }
    return stream.finish();
}

} // namespace history
