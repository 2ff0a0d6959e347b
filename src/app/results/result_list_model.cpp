/*
 * Presents result rows as a flat three-column Qt table (index, URL, title) whose cells are kept as
 * GBK strings and decoded to QString only when a view asks for display text. Rows are appended at
 * the end, filtered by a keep mask, dropped from the front or cleared, and each change sits
 * between the matching begin/end notifications so attached views stay in step with rows_.
 * Filtering sends one contiguous remove notification when the dropped rows form a single block,
 * and a full reset otherwise.
 */
#include "app/results/result_list_model.h"

#include <algorithm>

#include "platform/code_page.h"

namespace app {

namespace {

// column_count follows the last real column, so it equals the number of columns (3) and serves as
// the bound checked in columnCount and data.
enum Column { index_column, url_column, title_column, column_count };

// Each display request decodes the GBK bytes through UTF-16 and builds a fresh QString.
QString to_qstring(const std::string& gbk) {
    const std::u16string utf16 = platform::to_utf16(gbk, platform::CodePage::gbk);
    return QString::fromUtf16(utf16.data(), static_cast<qsizetype>(utf16.size()));
}

// Any column other than the first two falls to title; data rejects columns at or past column_count
// before calling this.
const std::string& field(const ResultRow& row, int column) {
    switch (column) {
    case index_column:
        return row.index_text;
    case url_column:
        return row.site_url;
    default:
        return row.title;
    }
}

} // namespace

// Flat table: only the invisible root has children, so any valid parent reports zero rows.
int ResultListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : row_count();
}

int ResultListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : column_count;
}

// Only display text is served; other roles and cells out of range give an empty QVariant.
QVariant ResultListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= row_count() || index.column() >= column_count)
        return {};
    return to_qstring(field(row(index.row()), index.column()));
}

// Vertical headers and roles other than display fall back to the base class defaults.
QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case index_column:
        return QStringLiteral("序号");
    case url_column:
        return QStringLiteral("网址");
    case title_column:
        return QStringLiteral("标题");
    default:
        return {};
    }
}

// The new row's position is the count before the push: with 5 rows the new row is 5.
int ResultListModel::append_row(ResultRow row) {
    const int index = row_count();
    beginInsertRows({}, index, index);
    rows_.push_back(std::move(row));
    endInsertRows();
    return index;
}

void ResultListModel::append_rows(std::vector<ResultRow> rows) {
    if (rows.empty())
        return;
    const int first = row_count();
    // The whole batch is announced at once: with 4 rows and 3 new ones the range is 4 to 6.
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    if (rows_.empty())
        rows_ = std::move(rows); // the rows of the journal at start: taken over, not moved one by one
    else
        rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    endInsertRows();
}

void ResultListModel::keep_rows(const std::vector<bool>& keep) {
    // Only positions covered by both keep and rows_ are judged; rows past the end of keep are
    // kept, and flags past the end of rows_ are ignored.
    const std::size_t flagged = std::min(keep.size(), rows_.size());
    const auto first_dropped = std::find(keep.begin(), keep.begin() + static_cast<std::ptrdiff_t>(flagged), false);
    // No false flag in range: nothing is removed and views get no notification.
    if (first_dropped == keep.begin() + static_cast<std::ptrdiff_t>(flagged))
        return;
    const auto first = static_cast<std::size_t>(first_dropped - keep.begin());
    auto last = first; // one past the last dropped row of the first run
    while (last < flagged && !keep[last])
        ++last;
    // True when no false flag follows the first run: keep {1,0,0,1,1} gives first 1, last 3 and
    // one run, while {0,1,0} does not.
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
    // Stable compaction starting at the first dropped row; rows before it never move. With keep
    // {1,0,1,0,1} over 5 rows, rows 2 and 4 move to slots 1 and 2, out ends at 3, and the tail
    // from 3 is erased.
    std::size_t out = first;
    for (std::size_t in = first; in < rows_.size(); ++in) {
        if (in >= flagged || keep[in]) {
            if (out != in)
                rows_[out] = std::move(rows_[in]);
            ++out;
        }
    }
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(out), rows_.end());
    endResetModel();
}

void ResultListModel::remove_first_rows(int count) {
    // Clamps to the row count; a zero or negative count does nothing.
    count = std::min(count, row_count());
    if (count <= 0)
        return;
    beginRemoveRows({}, 0, count - 1);
    rows_.erase(rows_.begin(), rows_.begin() + count);
    endRemoveRows();
}

void ResultListModel::clear() {
    if (rows_.empty())
        return;
    beginResetModel();
    rows_.clear();
    endResetModel();
}

} // namespace app
