#include "history/history_export.h"

#include <array>
#include <cstdio>
#include <ctime>

#include "history/history_texts.h"
#include "results/export_stream.h"

namespace history {

namespace {

constexpr std::size_t rows_per_report = 4096;

// Days since 1970-01-01 as a civil date (Howard Hinnant's algorithm): no gmtime, whose
// buffer is shared between threads.
void civil_from_days(std::int64_t days, int& year, int& month, int& day) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

} // namespace

std::string utc_text(std::int64_t ms) {
    const std::int64_t seconds = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    const std::int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    const auto in_day = static_cast<int>(seconds - days * 86400);
    int year = 0, month = 0, day = 0;
    civil_from_days(days, year, month, day);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, in_day / 3600, in_day / 60 % 60,
                  in_day % 60);
    return text;
}

results::ExportOutcome export_history(SiteHistory& history, results::ExportFormat format, std::string_view gbk_target,
                                      const results::ExportProgress& progress) {
    results::ExportStream stream(format, gbk_target,
                                 {history_texts::first_seen(), history_texts::last_seen(), history_texts::times()});
    std::size_t done = 0;
    bool cancelled = false;
    bool written = true;
    // Rows written in one batch share their times to the second.
    std::int64_t first_second = -1, last_second = -1;
    std::string first, last;
    const auto text_of = [](std::int64_t ms, std::int64_t& second, std::string& text) {
        if (ms / 1000 != second) {
            second = ms / 1000;
            text = utc_text(ms);
        }
    };
    const bool read = history.for_each_site([&](const SiteRecord& site) {
        text_of(site.first_seen_ms, first_second, first);
        text_of(site.last_seen_ms, last_second, last);
        const std::array<results::Cell, 3> extra{
            results::Cell{.kind = results::CellKind::text, .text = first},
            results::Cell{.kind = results::CellKind::text, .text = last},
            results::Cell{.kind = results::CellKind::count, .count = static_cast<int>(site.times)}};
        if (!stream.add(site.row, site.domain, extra)) {
            written = false;
            return false;
        }
        if (++done % rows_per_report == 0 && progress && !progress(done)) {
            cancelled = true;
            return false;
        }
        return true;
    });
    results::ExportOutcome outcome;
    if (cancelled) {
        outcome.cancelled = true;
        return outcome;
    }
    if (!read && written) {
        outcome.error = "the history could not be read";
        return outcome;
    }
    return stream.finish();
}

} // namespace history
