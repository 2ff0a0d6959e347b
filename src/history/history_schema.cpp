#include "history/history_schema.h"

namespace history {

namespace {

// Times are Unix milliseconds (UTC), texts UTF-8. A site is its own key (WITHOUT ROWID
// keeps it once), so checking one is a single b-tree lookup and nothing is loaded whole.
// Version 2 added `checks`, the last check of each site (its home page's address); every
// table is made only where it is missing, so making them is also the step from any
// earlier version, which keeps every row.
constexpr std::string_view tables = R"sql(
CREATE TABLE IF NOT EXISTS sites(
    site TEXT PRIMARY KEY,
    domain TEXT NOT NULL,
    title TEXT NOT NULL,
    keyword TEXT NOT NULL,
    page INTEGER NOT NULL,
    rank INTEGER NOT NULL,
    engine TEXT NOT NULL,
    first_seen INTEGER NOT NULL,
    last_seen INTEGER NOT NULL,
    times INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS runs(
    id INTEGER PRIMARY KEY,
    started INTEGER NOT NULL,
    ended INTEGER,
    keywords TEXT NOT NULL,
    pages INTEGER NOT NULL,
    engines TEXT NOT NULL,
    keywords_done INTEGER NOT NULL DEFAULT 0,
    pages_requested INTEGER NOT NULL DEFAULT 0,
    entries INTEGER NOT NULL DEFAULT 0,
    no_results INTEGER NOT NULL DEFAULT 0,
    unrecognised INTEGER NOT NULL DEFAULT 0,
    blocked INTEGER NOT NULL DEFAULT 0,
    failed INTEGER NOT NULL DEFAULT 0,
    rows INTEGER NOT NULL DEFAULT 0,
    already_harvested INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS pace(
    engine TEXT PRIMARY KEY,
    interval_ms INTEGER NOT NULL,
    updated INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS checks(
    site TEXT PRIMARY KEY,
    status TEXT NOT NULL,
    status_code INTEGER NOT NULL,
    final_url TEXT NOT NULL,
    title TEXT NOT NULL,
    program TEXT NOT NULL,
    icp TEXT NOT NULL,
    police TEXT NOT NULL,
    response_ms INTEGER NOT NULL,
    checked INTEGER NOT NULL
) WITHOUT ROWID;
)sql";

} // namespace

SchemaCheck prepare_schema(Database& db, int version) {
    const std::optional<std::int64_t> found = db.integer("PRAGMA user_version");
    if (!found)
        return SchemaCheck::failed;
    if (*found > version)
        return SchemaCheck::newer_version;
    if (*found == version)
        return SchemaCheck::ready;
    // A new file (version 0). WAL: readers never wait for the writer, and a commit is
    // one append; synchronous=NORMAL keeps the file whole through a crash.
    if (*found == 0 && !db.text("PRAGMA journal_mode=WAL"))
        return SchemaCheck::failed;
    if (!db.execute("BEGIN IMMEDIATE"))
        return SchemaCheck::failed;
    const bool made = db.execute(tables) && db.execute("PRAGMA user_version=" + std::to_string(version));
    if (!made || !db.execute("COMMIT")) {
        db.execute("ROLLBACK");
        return SchemaCheck::failed;
    }
    return SchemaCheck::ready;
}

} // namespace history
