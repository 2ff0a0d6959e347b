#pragma once

// A thin layer over SQLite's C interface: a connection and its prepared statements that
// close themselves, and errors as values. One connection is used by one thread at a time.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace history {

class Statement;

class Database {
public:
    enum class Open { read_write_create, read_write, read_only };

    // Opens the file at `utf8_path`; nullptr with `error` set when it cannot be. SQLite's
    // result code is in `code` (SQLITE_CANTOPEN, ...).
    static std::unique_ptr<Database> open(const std::string& utf8_path, Open how, std::string& error, int& code);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs statements without results; false with last_error() set on failure.
    bool execute(std::string_view sql);
    std::unique_ptr<Statement> prepare(std::string_view sql);
    // A single integer (a pragma's, a count's); nothing on failure or without a row.
    std::optional<std::int64_t> integer(std::string_view sql);
    std::optional<std::string> text(std::string_view sql);
    // The row id of the last row this connection inserted.
    std::int64_t last_insert_rowid() const;

    // How long a statement waits for another connection's lock before it fails.
    void set_busy_timeout(int milliseconds);

    const std::string& last_error() const { return error_; }
    bool corrupt() const; // the last failure says the file is damaged or no database

    void note_failure(int code);

private:
    explicit Database(sqlite3* db) : db_(db) {}
    sqlite3* db_;
    std::string error_;
    int code_ = 0;
};

class Statement {
public:
    Statement(Database& db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters are 1-based.
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, std::int64_t value);
    // The next row: true while there is one; false at the end or on failure (then
    // failed() is true and the database has the error).
    bool step();
    bool failed() const { return failed_; }
    // Steps once and resets: true when done without failure.
    bool run();
    void reset();

    std::int64_t column_int(int index) const;
    std::string_view column_text(int index) const;

private:
    Database& db_;
    sqlite3_stmt* stmt_;
    bool failed_ = false;
};

} // namespace history
