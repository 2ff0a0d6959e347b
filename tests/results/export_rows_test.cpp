/*
 * Exports a fixed set of rows as UTF-8 CSV, GBK CSV, JSON Lines and xlsx and reads each file back
 * with the parsers here (a strict CSV reader, Qt's JSON parser, and the first sheet's XML taken
 * out of the zip) to compare against one expected UTF-8 table. Further tests check that an
 * unwritable target fails with the expected reason text, and that a write stopped by a file-size
 * limit or by the progress callback leaves any earlier file untouched. In every case no temporary
 * file may remain.
 */
#include "results/export_rows.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/file_size_limit.h"
#include "support/gbk_literal.h"
#include "support/system_texts.h"
#include "text/code_page.h"
#include "zip_member.h"

namespace {

using results::ExportFormat;
using test_support::gbk;
using Table = std::vector<std::vector<std::string>>; // UTF-8 cells

// Lets u8 literals be compared with, and stored as, std::string cells.
const char* u8s(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

// The rows mix what a format must escape: a comma in a title and in a link, double quotes, CR LF
// and a lone LF, a tab and angle brackets, and GBK text; only the last row names its engine.
std::vector<results::ResultRow> sample_rows() {
    return {
        {"0", "http://www.example.com/", "plain", "kw", 1, 1, 0, "http://www.example.com/a?b=1,2"},
        {"1", "http://blog.example.com.cn/", gbk(u8"中文,标题"), gbk(u8"关键词"), 2, 7, 0, ""},
        {"2", "http://a.github.io/", "say \"hi\"", "k\"q", 0, 0, 0, ""},
        {"3", "http://1.2.3.4/", "two\r\nlines\nhere", "", 3, 0, 0, ""},
        {"4", "http://x.test/", "<b>x</b>\ttab", gbk(u8"长尾"), 10, 12, 0, "", gbk(u8"搜狗")},
    };
}

// What every format must hold for sample_rows(), header included.
Table expected_table() {
    // Derived columns: a page or rank of 0 comes out empty (rows 2 and 3), the domain is the
    // DomainKeys domain key of the address, and a row with no engine shows 百度.
    return {
        {u8s(u8"序号"), u8s(u8"网址"), u8s(u8"标题"), u8s(u8"关键词"), u8s(u8"页码"), u8s(u8"排名"), u8s(u8"链接"),
         u8s(u8"域名"), u8s(u8"引擎")},
        {"0", "http://www.example.com/", "plain", "kw", "1", "1", "http://www.example.com/a?b=1,2", "example.com",
         u8s(u8"百度")},
        {"1", "http://blog.example.com.cn/", u8s(u8"中文,标题"), u8s(u8"关键词"), "2", "7", "", "example.com.cn",
         u8s(u8"百度")},
        {"2", "http://a.github.io/", "say \"hi\"", "k\"q", "", "", "", "a.github.io", u8s(u8"百度")},
        {"3", "http://1.2.3.4/", "two\r\nlines\nhere", "", "3", "", "", "1.2.3.4", u8s(u8"百度")},
        {"4", "http://x.test/", "<b>x</b>\ttab", u8s(u8"长尾"), "10", "12", "", "x.test", u8s(u8"搜狗")},
    };
}

std::string read_all(const QString& path) {
    QFile file(path);
    // An unopenable file reads as a marker that matches no expected content.
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll().toStdString();
}

// A strict RFC 4180 reader: CR LF between records, quotes doubled inside quoted fields.
Table parse_csv(std::string_view text) {
    Table table;
    std::vector<std::string> record;
    std::string field;
    std::size_t i = 0;
    while (i < text.size()) {
        // Inside quotes, a doubled quote adds one quote and a single one ends the field; commas
        // and line breaks are kept as text.
        if (text[i] == '"') {
            ++i;
            while (i < text.size()) {
                if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    i += 2;
                } else if (text[i] == '"') {
                    ++i;
                    break;
                } else {
                    field += text[i++];
                }
            }
        }
        // Input that ends here leaves the last field or record unflushed, which the check after
        // the loop reports.
        if (i >= text.size())
            break;
        if (text[i] == ',') {
            record.push_back(field);
            field.clear();
            ++i;
        } else if (text.substr(i, 2) == "\r\n") {
            // Only CR LF ends a record: a,"b""c" followed by CR LF gives the two fields a and b"c.
            record.push_back(field);
            table.push_back(record);
            record.clear();
            field.clear();
            i += 2;
        } else {
            // A bare LF here is reported but kept in the field, so parsing goes on.
            EXPECT_NE(text[i], '\n') << "bare LF outside quotes at " << i;
            field += text[i++];
        }
    }
    EXPECT_TRUE(record.empty() && field.empty()) << "last record without CR LF";
    return table;
}

Table parse_json_lines(const std::string& text) {
    // The header row comes from the expected table, and its names are also the keys looked up in
    // each object.
    Table table = {expected_table().front()};
    for (const QByteArray& line : QByteArray::fromStdString(text).split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        const QJsonObject object = document.object();
        // Exactly nine keys, so an extra or misnamed key fails even if the looked-up ones match.
        EXPECT_EQ(object.keys().size(), 9);
        std::vector<std::string> record;
        for (const auto& key : table.front()) {
            const QJsonValue value = object.value(QString::fromStdString(key));
            // Numbers become decimal text; since rows 2 and 3 expect empty page or rank cells,
            // those values must not be stored as numbers.
            if (value.isDouble())
                record.push_back(std::to_string(value.toInt()));
            else
                record.push_back(value.toString().toStdString()); // null gives ""
        }
        table.push_back(record);
    }
    return table;
}

std::string unzip_member(const QString& archive, const QString& member) {
    // When zip_member finds nothing, the result is an empty string.
    return results_test::zip_member(read_all(archive), member.toStdString()).value_or("");
}

// Column letters of a cell reference ("AB12") as a 0-based index.
int column_of(QStringView reference) {
    int column = 0;
    for (QChar c : reference) {
        if (!c.isLetter())
            break;
        // Base 26 with A as 1: for AB, A gives 1, then 1*26+2 = 28, returned as 27; the first
        // digit ends the letters.
        column = column * 26 + (c.unicode() - 'A' + 1);
    }
    return column - 1;
}

// The sheet's escape of control characters, "_x000D_" for CR.
std::string unescape_cell(const std::string& value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A match needs four characters and a closing underscore: a_x000D_b becomes a, CR, b, and
        // i moves past the whole seven-character escape.
        if (value.compare(i, 2, "_x") == 0 && i + 6 < value.size() && value[i + 6] == '_') {
            out += static_cast<char>(std::stoi(value.substr(i + 2, 4), nullptr, 16));
            i += 6;
        } else {
            out += value[i];
        }
    }
    return out;
}

// The first sheet's cells, through the shared strings when the sheet uses them.
Table parse_xlsx(const QString& path) {
    std::vector<std::string> shared;
    // Shared strings are collected in file order, so a cell's index into them is its position; a
    // file without them leaves the list empty.
    QXmlStreamReader strings(QByteArray::fromStdString(unzip_member(path, QStringLiteral("xl/sharedStrings.xml"))));
    while (!strings.atEnd())
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == u"si")
            shared.push_back(strings.readElementText(QXmlStreamReader::IncludeChildElements).toStdString());
    const std::string sheet_xml = unzip_member(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_FALSE(sheet_xml.empty());
    QXmlStreamReader sheet(QByteArray::fromStdString(sheet_xml));
    Table table;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (!sheet.isStartElement())
            continue;
        if (sheet.name() == u"row") {
            // Each row starts as nine empty cells, so a cell the sheet omits reads as an empty
            // string.
            table.emplace_back(9);
        } else if (sheet.name() == u"c") {
            const int column = column_of(sheet.attributes().value(QStringLiteral("r")));
            const auto type = sheet.attributes().value(QStringLiteral("t")).toString();
            std::string value = sheet.readElementText(QXmlStreamReader::IncludeChildElements).toStdString();
            // t="s" marks a shared-string cell whose text is an index.
            if (type == u"s")
                value = shared.at(std::stoul(value));
            // Placed by the column of its reference, not by its order in the row.
            table.back().at(static_cast<std::size_t>(column)) = unescape_cell(value);
        }
    }
    EXPECT_FALSE(sheet.hasError()) << sheet.errorString().toStdString();
    return table;
}

QStringList files_in(const QTemporaryDir& dir) {
    // Hidden files are listed too, so a leftover temporary file is counted whatever its name.
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

class ExportRows : public testing::Test {
protected:
    std::string target(const char* name) const { return gbk(u8"") + directory.path().toStdString() + "/" + name; }
    // Defaults to the sample rows and an empty progress callback.
    results::ExportOutcome run(ExportFormat format, const std::string& path,
                               const std::vector<results::ResultRow>& rows = sample_rows(),
                               const results::ExportProgress& progress = {}) {
        return results::export_rows(rows, format, path, keys, progress);
    }
    QTemporaryDir directory;
    results::DomainKeys keys;
};

TEST_F(ExportRows, EachFormatReadsBackAsTheRows) {
    {
        SCOPED_TRACE("CSV UTF-8");
        ASSERT_TRUE(run(ExportFormat::csv_utf8, target("a.csv")).written);
        const std::string bytes = read_all(directory.filePath(QStringLiteral("a.csv")));
        // The UTF-8 CSV starts with a byte-order mark, which is stripped before parsing.
        ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
        EXPECT_EQ(parse_csv(std::string_view(bytes).substr(3)), expected_table());
        // Quoted only where needed.
        EXPECT_NE(
            bytes.find(
                std::string(
                    "\r\n0,http://www.example.com/,plain,kw,1,1,\"http://www.example.com/a?b=1,2\",example.com,") +
                u8s(u8"百度") + "\r\n"),
            std::string::npos);
    }
    {
        SCOPED_TRACE("CSV GBK");
        ASSERT_TRUE(run(ExportFormat::csv_gbk, target("b.csv")).written);
        const std::string bytes = read_all(directory.filePath(QStringLiteral("b.csv")));
        // The GBK file is converted to UTF-8 so that it compares against the same table.
        EXPECT_EQ(parse_csv(text::ansi_to_utf8(bytes)), expected_table());
        // The comma in the title forces quotes in the GBK bytes as well.
        EXPECT_NE(bytes.find("\"" + gbk(u8"中文,标题") + "\""), std::string::npos);
    }
    {
        SCOPED_TRACE("JSON Lines");
        ASSERT_TRUE(run(ExportFormat::json_lines, target("c.jsonl")).written);
        EXPECT_EQ(parse_json_lines(read_all(directory.filePath(QStringLiteral("c.jsonl")))), expected_table());
    }
    {
        SCOPED_TRACE("xlsx");
        ASSERT_TRUE(run(ExportFormat::xlsx, target("d.xlsx")).written);
        EXPECT_EQ(parse_xlsx(directory.filePath(QStringLiteral("d.xlsx"))), expected_table());
    }
    // Nothing but the four files: no temporary file stays behind.
    EXPECT_EQ(files_in(directory), (QStringList{QStringLiteral("a.csv"), QStringLiteral("b.csv"),
                                                QStringLiteral("c.jsonl"), QStringLiteral("d.xlsx")}));
}

TEST_F(ExportRows, ATargetThatCannotBeWrittenFailsWithTheReason) {
    // A folder that is a regular file: even root cannot create a file below it.
    const std::string reason = test_support::path_through_a_file_text();
    QFile blocker(directory.filePath(QStringLiteral("plain-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    for (const auto format :
         {ExportFormat::csv_utf8, ExportFormat::csv_gbk, ExportFormat::json_lines, ExportFormat::xlsx}) {
        // The same .csv name serves every format; what fails is the folder part, which is a
        // regular file.
        const auto outcome = run(format, target("plain-file/out.csv"));
        EXPECT_FALSE(outcome.written);
        EXPECT_FALSE(outcome.cancelled);
        EXPECT_EQ(outcome.error, reason);
    }
    // Only the blocking file remains: no format left an output or temporary file.
    EXPECT_EQ(files_in(directory), QStringList{QStringLiteral("plain-file")});
}

std::vector<results::ResultRow> many_rows(int count) {
    std::vector<results::ResultRow> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({std::to_string(i), "http://www.site" + std::to_string(i) + ".com/", gbk(u8"标题"), "k", 1, 1});
    return rows;
}

// A write that fails half-way (the file-size limit stands in for a full disk) leaves the
// earlier file as it was and no temporary file.
TEST_F(ExportRows, AFailedWriteKeepsTheEarlierFile) {
    if (!test_support::FileSizeLimit::available())
        GTEST_SKIP() << "no limit on a file's size makes a write fail half-way (Windows)";
    const std::string path = target("kept.csv");
    ASSERT_TRUE(run(ExportFormat::csv_utf8, path).written);
    const std::string earlier = read_all(directory.filePath(QStringLiteral("kept.csv")));

    // Held in an optional so the 4 KB limit can be lifted before the files are read and compared
    // below.
    std::optional<test_support::FileSizeLimit> limit(std::in_place, 4 * 1024);
    // 100000 rows run far past 4 KB, so both writes fail part-way.
    const auto csv = run(ExportFormat::csv_utf8, path, many_rows(100000));
    const auto xlsx = run(ExportFormat::xlsx, target("kept.xlsx"), many_rows(100000));
    limit.reset();

    EXPECT_FALSE(csv.written);
    // The system's text for a write past the file-size limit.
    EXPECT_EQ(csv.error, "File too large");
    EXPECT_FALSE(xlsx.written);
    EXPECT_FALSE(xlsx.error.empty());
    EXPECT_EQ(read_all(directory.filePath(QStringLiteral("kept.csv"))), earlier);
    // kept.xlsx never appears, and nothing else is left beside the earlier CSV.
    EXPECT_EQ(files_in(directory), QStringList{QStringLiteral("kept.csv")});
}

TEST_F(ExportRows, CancellingLeavesNoFileAndKeepsTheEarlierOne) {
    for (const auto format : {ExportFormat::csv_utf8, ExportFormat::json_lines, ExportFormat::xlsx}) {
        SCOPED_TRACE(static_cast<int>(format));
        QTemporaryDir dir;
        const std::string fresh = dir.path().toStdString() + "/fresh";
        const std::string existing = dir.path().toStdString() + "/existing";
        QFile file(QString::fromStdString(existing));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier");
        file.close();
        std::size_t calls = 0;
        // True on the first call and false from the second, which the export takes as the order to
        // cancel.
        const auto cancel_at_second = [&](std::size_t) { return ++calls < 2; };
        for (const auto& path : {fresh, existing}) {
            // Each export must reach a second progress call before it ends, since it is expected
            // to report cancelled; calls is reset after each path.
            const auto outcome = results::export_rows(many_rows(20000), format, path, keys, cancel_at_second);
            EXPECT_TRUE(outcome.cancelled);
            EXPECT_FALSE(outcome.written);
            calls = 0;
        }
        // The fresh target was never created, and the existing one still holds its earlier text.
        EXPECT_EQ(files_in(dir), QStringList{QStringLiteral("existing")});
        EXPECT_EQ(read_all(QString::fromStdString(existing)), "earlier");
    }
}

} // namespace
