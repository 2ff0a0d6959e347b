/*
 * Presents the list's ResultRow vector as a Qt table model. The leading columns come from the
 * export table's listed columns. Once set_checks receives its first batch, the check columns
 * follow them, and each row looks up its check by site_url in checks_. Every change to rows_ sits
 * between the matching begin and end insert, remove or reset calls, so views and anything else
 * connected to those signals see each change. keep_rows picks either one block removal or a full
 * reset, depending on how the dropped rows lie.
 */
#include "app/result_list/result_list_model.h"

#include <algorithm>

#include "app/window/gbk_qstring.h"
#include "results/export_columns.h"
#include "results/results_texts.h"

namespace app {

namespace {

// The list shows the export table's first columns, those it names as the list's own.
const int column_count = [] {
    // Counts only the leading run of listed columns, so the first unlisted entry ends the count:
    // flags listed, listed, unlisted, listed give 2.
    int count = 0;
    while (count < static_cast<int>(results::export_columns.size()) &&
           results::export_columns[static_cast<std::size_t>(count)].listed)
        ++count;
    return count;
}();

const results::ExportColumn& column(int index) {
    return results::export_columns[static_cast<std::size_t>(index)];
}

} // namespace

int ResultListModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has rows, and any valid parent has none.
    return parent.isValid() ? 0 : row_count();
}

int ResultListModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    // The check columns are counted only after the first set_checks, so until then their indices
    // are out of range in data and headerData.
    return column_count + (checks_shown_ ? static_cast<int>(results::CHECK_COLUMN_COUNT) : 0);
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= row_count() || index.column() >= columnCount())
        return {};
    if (role == Qt::ToolTipRole) {
        // Rows of the default engine name none, and show no tooltip, as before there were others.
        const std::string& engine = row(index.row()).engine;
        if (engine.empty())
            return {};
        return gbk_to_qstring(results::results_texts::row_engine_label() + engine);
    }
    if (role != Qt::DisplayRole)
        return {};
    // Columns from column_count on belong to the check: with column_count 3, column 4 shows check
    // cell 1. A row whose site has no check yet shows empty cells there.
    if (index.column() >= column_count) {
        const results::CheckCells* check = check_of(row(index.row()));
        if (!check)
            return {};
        return gbk_to_qstring(results::check_text(*check, static_cast<std::size_t>(index.column() - column_count)));
    }
    return gbk_to_qstring(column(index.column()).cell(row(index.row()), {}).text);
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section < 0 || section >= columnCount())
        return {};
    if (section >= column_count)
        return gbk_to_qstring(results::check_headers()[static_cast<std::size_t>(section - column_count)]);
    return gbk_to_qstring(column(section).header());
}

int ResultListModel::append_row(ResultRow row) {
    const int index = row_count();
    // The view must learn the new row's index before the row exists, so beginInsertRows comes
    // before push_back.
    beginInsertRows({}, index, index);
    rows_.push_back(std::move(row));
    endInsertRows();
    return index;
}

void ResultListModel::append_rows(std::vector<ResultRow> rows) {
    if (rows.empty())
        return;
    const int first = row_count();
    // The range is inclusive: 2 rows already listed plus 3 new give rows 2 to 4.
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    if (rows_.empty())
        rows_ = std::move(rows); // the rows of the journal at start: taken over, not moved one by one
    else
        rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    endInsertRows();
}

void ResultListModel::keep_rows(const std::vector<bool>& keep) {
    const std::size_t flagged = std::min(keep.size(), rows_.size());
    const auto first_dropped = std::find(keep.begin(), keep.begin() + static_cast<std::ptrdiff_t>(flagged), false);
    // No false flag among the rows that have one, so nothing is dropped and no signal is sent.
    if (first_dropped == keep.begin() + static_cast<std::ptrdiff_t>(flagged))
        return;
    const auto first = static_cast<std::size_t>(first_dropped - keep.begin());
    auto last = first; // one past the last dropped row of the first run
    while (last < flagged && !keep[last])
        ++last;
    // True when no false flag follows the first run. For keep {1,0,0,1,1}, first is 1 and last is
    // 3, so rows 1 and 2 go as one block. For {1,0,1,0}, the rows are rebuilt.
    const bool one_run =
        std::find(keep.begin() + static_cast<std::ptrdiff_t>(last), keep.begin() + static_cast<std::ptrdiff_t>(flagged),
                  false) == keep.begin() + static_cast<std::ptrdiff_t>(flagged);
    if (one_run) {
        // A single block keeps the view's scroll position and selection.
        beginRemoveRows({}, static_cast<int>(first), static_cast<int>(last) - 1);
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(first),
                    rows_.begin() + static_cast<std::ptrdiff_t>(last));
        endRemoveRows();
        return;
    }
    // Scattered rows: removing them one by one costs the view a pass each, so the
    // whole list is rebuilt once.
    beginResetModel();
    // Compacts in place from the first dropped row, since the rows before it already stand where
    // they belong. out trails in, and rows past the flags are always kept.
    std::size_t out = first;
    for (std::size_t in = first; in < rows_.size(); ++in) {
        if (in >= flagged || keep[in]) {
            if (out != in)
                rows_[out] = std::move(rows_[in]);
            ++out;
        }
    }
    // Drops the moved-from tail left behind by the compaction.
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(out), rows_.end());
    endResetModel();
}

void ResultListModel::remove_first_rows(int count) {
    // Clamps a count past the end, so that a zero or negative count does nothing.
    count = std::min(count, row_count());
    if (count <= 0)
        return;
    beginRemoveRows({}, 0, count - 1);
    rows_.erase(rows_.begin(), rows_.begin() + count);
    endRemoveRows();
}

void ResultListModel::set_checks(std::vector<std::pair<std::string, results::CheckCells>> checks) {
    if (checks.empty())
        return;
    for (auto& [site, check] : checks)
        checks_[std::move(site)] = std::move(check);
    if (!checks_shown_) {
        beginInsertColumns({}, column_count, column_count + static_cast<int>(results::CHECK_COLUMN_COUNT) - 1);
        // Set between begin and end so that columnCount already reports the new columns when
        // endInsertColumns notifies the view.
        checks_shown_ = true;
        endInsertColumns();
    }
    // One update of the check's columns for a batch: the view repaints what it shows.
    if (row_count() > 0)
        emit dataChanged(index(0, column_count), index(row_count() - 1, columnCount() - 1), {Qt::DisplayRole});
}

const results::CheckCells* ResultListModel::check_of(const ResultRow& row) const {
    // Matching is by the exact site_url string.
    const auto found = checks_.find(row.site_url);
    return found == checks_.end() ? nullptr : &found->second;
}

void ResultListModel::clear() {
    if (rows_.empty())
        return;
    beginResetModel();
    rows_.clear();
    endResetModel();
}

} // namespace app
