#pragma once

// The history's tables, made in a new file and checked in an old one. The version is
// SQLite's user_version; a later version adds its upgrade step here.

#include "history/sqlite_db.h"

namespace history {

enum class SchemaCheck { ready, newer_version, failed };

// Makes the tables of a new history, in WAL mode; run under the history's write lock.
SchemaCheck prepare_schema(Database& db, int version);

} // namespace history
