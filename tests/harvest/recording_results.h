#pragma once

// A result list that records the rows a harvest adds, from any thread.

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "harvest/result_list.h"

namespace harvest_test {

struct Row {
    std::string site;
    std::string title;
    bool operator==(const Row&) const = default;
};

class RecordingResults : public harvest::ResultList {
public:
    void add_row(const results::ResultRow& row) override {
        std::lock_guard guard(mutex_);
        rows_.push_back({row.site_url, row.title});
        full_rows_.push_back(row);
        if (on_add)
            on_add();
    }
    std::vector<Row> rows() const {
        std::lock_guard guard(mutex_);
        return rows_;
    }
    // Every row as the harvester handed it over, with keyword, page, rank and rule.
    std::vector<results::ResultRow> full_rows() const {
        std::lock_guard guard(mutex_);
        return full_rows_;
    }
    // The rows so far; the list starts empty again.
    std::vector<Row> take() {
        std::lock_guard guard(mutex_);
        return std::exchange(rows_, {});
    }
    std::vector<std::string> sites() const {
        std::vector<std::string> out;
        for (const auto& row : rows())
            out.push_back(row.site);
        return out;
    }
    std::function<void()> on_add; // runs on the adding thread, under the recorder's lock

private:
    mutable std::mutex mutex_;
    std::vector<Row> rows_;
    std::vector<results::ResultRow> full_rows_;
};

} // namespace harvest_test
