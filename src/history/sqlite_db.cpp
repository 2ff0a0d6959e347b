/*
 * Database owns one SQLite connection, opened in the chosen mode with a busy timeout and no
 * checkpoint on close; Statement wraps one prepared statement of it. Every failure, whether from
 * execute, prepare or a Statement's step, goes through note_failure, which keeps the result code
 * and message on the Database. corrupt() and last_error() read those kept values, so they describe
 * the latest failure on that connection. integer() and text() prepare a one-off statement, step it
 * once and read column 0.
 */
#include "history/sqlite_db.h"

#include <chrono>

#include <sqlite3.h>

namespace history {

namespace {

// How long a statement waits for another connection's lock before it fails.
constexpr std::chrono::milliseconds busy_wait{5000};

} // namespace

std::unique_ptr<Database> Database::open(const std::string& utf8_path, Open how, std::string& error, int& code) {
    int flags = SQLITE_OPEN_NOMUTEX; // one thread at a time per connection: ours to see to
    switch (how) {
    case Open::read_write_create:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case Open::read_write:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case Open::read_only:
        flags |= SQLITE_OPEN_READONLY;
        break;
    }
    sqlite3* db = nullptr;
    code = sqlite3_open_v2(utf8_path.c_str(), &db, flags, nullptr);
    if (code != SQLITE_OK) {
        // A failed open may still give a handle that holds the message; without one the code's
        // generic text is used.
        error = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        sqlite3_close(db);
        return nullptr;
    }
    // With extended codes off, code_ stays a primary code, so corrupt()'s comparisons with
    // SQLITE_CORRUPT and SQLITE_NOTADB match.
    sqlite3_extended_result_codes(db, 0);
    // Another process writing holds the file for a moment; wait for it rather than fail.
    sqlite3_busy_timeout(db, static_cast<int>(busy_wait.count()));
    // Only the writer checkpoints, under the history's write lock: closing the last
    // connection of a process must not checkpoint beside another process's writer.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return std::unique_ptr<Database>(new Database(db));
}

Database::~Database() {
    // The v2 close waits for any statements not yet finalized before it closes the connection.
    sqlite3_close_v2(db_);
}

void Database::set_busy_timeout(int milliseconds) {
    sqlite3_busy_timeout(db_, milliseconds);
}

void Database::note_failure(int code) {
    code_ = code;
    // The message is copied now because SQLite's buffer changes with the connection's next call.
    error_ = sqlite3_errmsg(db_);
}

std::int64_t Database::last_insert_rowid() const {
    return sqlite3_last_insert_rowid(db_);
}

bool Database::corrupt() const {
    // code_ starts at 0, so this is false before any failure.
    return code_ == SQLITE_CORRUPT || code_ == SQLITE_NOTADB;
}

bool Database::execute(std::string_view sql) {
    const std::string statement(sql);
    // The copy supplies the terminating zero a string_view lacks; sqlite3_exec runs each statement
    // in turn and stops at the first failure, leaving earlier ones done.
    const int code = sqlite3_exec(db_, statement.c_str(), nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        note_failure(code);
        return false;
    }
    return true;
}

std::unique_ptr<Statement> Database::prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    const int code =
        sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (code != SQLITE_OK) {
        note_failure(code);
        return nullptr;
    }
    return std::make_unique<Statement>(*this, stmt);
}

std::optional<std::int64_t> Database::integer(std::string_view sql) {
    const std::unique_ptr<Statement> statement = prepare(sql);
    // A query that gives no row also yields nullopt, with no failure noted.
    if (!statement || !statement->step())
        return std::nullopt;
    return statement->column_int(0);
}

std::optional<std::string> Database::text(std::string_view sql) {
    const std::unique_ptr<Statement> statement = prepare(sql);
    if (!statement || !statement->step())
        return std::nullopt;
    // Copied because the view points into the statement, which is finalized on return.
    return std::string(statement->column_text(0));
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

Statement& Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer need not outlive the
    // bind.
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

bool Statement::step() {
    const int code = sqlite3_step(stmt_);
    if (code == SQLITE_ROW)
        return true;
    // SQLITE_DONE ends without marking a failure.
    if (code != SQLITE_DONE) {
        failed_ = true;
        db_.note_failure(code);
    }
    return false;
}

bool Statement::run() {
    // Cleared so the result reflects only this step; a row it produces is discarded by the reset.
    failed_ = false;
    step();
    const bool ok = !failed_;
    reset();
    return ok;
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    // Clearing bindings sets every parameter to NULL, so one not bound again is not left with its
    // earlier value.
    sqlite3_clear_bindings(stmt_);
}

std::int64_t Statement::column_int(int index) const {
    return sqlite3_column_int64(stmt_, index);
}

std::string_view Statement::column_text(int index) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
    // A NULL column gives an empty view; a view stays valid only until the next step, reset or
    // finalize.
    return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)))
                : std::string_view();
}

} // namespace history
