#pragma once

// The rows of the result list 超级列表框1, shown by a QTreeView in report style with
// the columns 序号 / 网址 / 标题, and once a site check has said something of its rows,
// 状态 / 网站标题 / 建站程序 / 备案号 after them. Lives on the UI thread only. Texts are GBK.

#include <QAbstractTableModel>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "results/check_columns.h"

#include "results/result_row.h"
#include "run/result_rows.h"

namespace app {

using results::ResultRow;

class ResultListModel : public QAbstractTableModel, public run::ResultRows {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // Display texts are the GBK fields converted as they stand: never rich text.
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Appends a row at the end; returns its 0-based index.
    int append_row(ResultRow row) override;
    // Appends the rows at the end in one view update.
    void append_rows(std::vector<ResultRow> rows);
    const ResultRow& row(int index) const { return rows_[static_cast<std::size_t>(index)]; }
    int row_count() const override { return static_cast<int>(rows_.size()); }
    const std::vector<ResultRow>& rows() const { return rows_; }
    // Keeps the rows whose flag is true, in order, in one pass and one view update.
    // Rows past the end of `keep` stay.
    void keep_rows(const std::vector<bool>& keep);
    // Removes the first `count` rows (rows added after them stay); a count past the
    // end removes every row.
    void remove_first_rows(int count);
    void clear() override;

    // The checks of sites, by a row's address: every row of that site shows it. The
    // first shows the check's columns.
    void set_checks(std::vector<std::pair<std::string, results::CheckCells>> checks);
    const results::CheckCells* check_of(const ResultRow& row) const;
    bool checks_shown() const { return checks_shown_; }
    const std::unordered_map<std::string, results::CheckCells>& checks() const { return checks_; }

private:
    std::vector<ResultRow> rows_;
    std::unordered_map<std::string, results::CheckCells> checks_; // by site_url
    bool checks_shown_ = false;
};

} // namespace app
