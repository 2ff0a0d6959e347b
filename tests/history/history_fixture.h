#pragma once

// A history in a temporary program folder, and the file read back with SQLite itself.

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "history/site_history.h"
#include "platform/file_io.h"
#include "platform/native_file.h"
#include "results/program_files.h"

namespace history_test {

class HistoryTest : public testing::Test {
protected:
    // The folder as the system names it: the test's own, or in a death test's child the
    // parent's, found through the environment.
    std::string native_folder() const {
        if (const char* shared = std::getenv("SITEHARVEST_HISTORY_TEST_DIR"))
            return shared;
        return directory.path().toStdString();
    }
    std::string folder() const { return platform::from_native_path(native_folder()); }
    std::filesystem::path file() const {
        return platform::native_file::fs_path(native_folder() + "/" +
                                              platform::to_native_path(results::program_files::history()));
    }

    std::unique_ptr<history::SiteHistory> open() {
        history::OpenOutcome outcome{};
        std::string error;
        auto opened = history::SiteHistory::open(folder(), outcome, error);
        EXPECT_EQ(outcome, history::OpenOutcome::opened) << error;
        return opened;
    }

    // One value of a query, read with a connection of the test's own.
    std::string query(const std::string& sql) const {
        sqlite3* db = nullptr;
        std::string value = "(no database)";
        if (sqlite3_open_v2(reinterpret_cast<const char*>(file().u8string().c_str()), &db, SQLITE_OPEN_READONLY,
                            nullptr) == SQLITE_OK) {
            sqlite3_stmt* stmt = nullptr;
            value = "(no row)";
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
                value = std::string("(error) ") + sqlite3_errmsg(db);
            else if (sqlite3_step(stmt) == SQLITE_ROW)
                value = sqlite3_column_text(stmt, 0) ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))
                                                     : "(null)";
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db);
        return value;
    }

    QTemporaryDir directory;
};

inline results::ResultRow row_of(const std::string& site, const std::string& title = "t") {
    results::ResultRow row;
    row.site_url = "http://" + site + "/";
    row.title = title;
    row.keyword = "k";
    row.page = 1;
    row.rank = 2;
    return row;
}

} // namespace history_test
