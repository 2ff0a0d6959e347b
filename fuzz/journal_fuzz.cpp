// The journal of unsaved rows read back after a crash. Fields: index text, address,
// title, keyword, full address (a row written and read back), then journal bytes.

#include <algorithm>

#include "fuzz_input.h"
#include "results/journal_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::FuzzInput input = fuzz::split_input(data, size, 6);

    // Any bytes in the texts come back as they were.
    results::ResultRow row;
    row.index_text = input.field(0);
    row.site_url = input.field(1);
    row.title = input.field(2);
    row.keyword = input.field(3);
    row.full_url = input.field(4);
    row.page = static_cast<int>(input.flags) - 128;
    row.rank = static_cast<int>(size);
    row.rule = -static_cast<int>(input.flags);
    // Some rows of another engine, named by the full address's bytes.
    if (input.flags & 1)
        row.engine = input.field(4);
    const results::JournalContents one = results::read_journal(results::journal_line(row));
    FUZZ_CHECK(one.whole && one.rows.size() == 1 && one.rows[0] == row);

    // Whatever a damaged file holds, the rows read from it write and read back the same,
    // and there is never more than one row per line end.
    const std::string_view bytes = input.field(5);
    const results::JournalContents read = results::read_journal(bytes);
    FUZZ_CHECK(read.rows.size() <= static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')));
    std::string written;
    for (const results::ResultRow& r : read.rows)
        written += results::journal_line(r);
    const results::JournalContents again = results::read_journal(written);
    FUZZ_CHECK(again.whole && again.rows == read.rows);
    return 0;
}
