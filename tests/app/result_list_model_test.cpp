/*
 * Tests the list model that holds result rows. It checks that GBK bytes are shown as Unicode under
 * three headers, that keep_rows drops flagged-off rows with a single change signal, and that
 * remove_first_rows trims from the front. append_rows numbers each row by the row count at that
 * moment and titles it with t followed by its address, so moved rows can be checked whole.
 */
#include "app/result_list/result_list_model.h"

#include <QTreeView>

#include <gtest/gtest.h>

#include "support/gbk_literal.h"

namespace {

using test_support::gbk;

void append_rows(app::ResultListModel& model, const std::vector<std::string>& urls) {
    for (const auto& url : urls)
        model.append_row({std::to_string(model.row_count()), url, "t" + url});
}

std::vector<std::string> urls_of(const app::ResultListModel& model) {
    std::vector<std::string> urls;
    for (int i = 0; i < model.row_count(); ++i)
        urls.push_back(model.row(i).site_url);
    return urls;
}

TEST(ResultListModel, ShowsGbkFieldsAsUnicodeUnderTheirHeaders) {
    app::ResultListModel model;
    model.append_row({"0", gbk(u8"http://例子.com/"), gbk(u8"<b>标题</b>")});
    ASSERT_EQ(model.columnCount(), 3);
    const QString headers[] = {QStringLiteral("序号"), QStringLiteral("网址"), QStringLiteral("标题")};
    const QString cells[] = {QStringLiteral("0"), QStringLiteral("http://例子.com/"), QStringLiteral("<b>标题</b>")};
    for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(), headers[column]);
        EXPECT_EQ(model.data(model.index(0, column), Qt::DisplayRole).toString(), cells[column]);
    }
    // The address column carries no decoration.
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::DecorationRole).isValid());
}

TEST(ResultListModel, KeepRowsRemovesScatteredRowsInOneUpdate) {
    app::ResultListModel model;
    append_rows(model, {"a", "b", "c", "d", "e"});
    // The attached view must see the new row count after the single update.
    QTreeView view;
    view.setModel(&model);
    int resets = 0, removals = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&] { ++removals; });

    model.keep_rows({true, false, true, false, true});
    EXPECT_EQ(urls_of(model), (std::vector<std::string>{"a", "c", "e"}));
    // The two scattered removals must arrive as one reset or one removal, not as two separate
    // signals.
    EXPECT_EQ(resets + removals, 1);
    EXPECT_EQ(view.model()->rowCount(), 3);
    EXPECT_EQ(model.row(1).title, "tc"); // rows move whole
}

TEST(ResultListModel, KeepRowsRemovesOneBlockAsOneRangeAndKeepsUnflaggedRows) {
    app::ResultListModel model;
    append_rows(model, {"a", "b", "c", "d"});
    int first = -1, last = -1;
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex&, int f, int l) {
        first = f;
        last = l;
    });
    // The flags are shorter than the rows, and a row past their end is kept.
    model.keep_rows({true, false, false}); // "d" has no flag: it stays
    EXPECT_EQ(urls_of(model), (std::vector<std::string>{"a", "d"}));
    // The contiguous block of b and c is reported as rows 1 to 2.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 2);
}

TEST(ResultListModel, RemoveFirstRowsLeavesLaterRows) {
    app::ResultListModel model;
    append_rows(model, {"a", "b", "c"});
    model.remove_first_rows(2);
    EXPECT_EQ(urls_of(model), (std::vector<std::string>{"c"}));
    // Asking for more rows than exist empties the list.
    model.remove_first_rows(5);
    EXPECT_EQ(model.row_count(), 0);
    model.remove_first_rows(1); // nothing left: no effect
    // append_row returns the new row's index, which is 0 in the emptied model.
    EXPECT_EQ(model.append_row({"", "x", ""}), 0);
}

} // namespace
