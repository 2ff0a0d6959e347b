/*
 * Works out which program built a site from its decoded page and its answer's head. A generator
 * meta tag declared in the page wins outright. Otherwise the marks, parsed once from an embedded
 * tab-separated table, are tried in table order, and the first whose pattern matches the page or
 * the head names the program.
 */
#include "site_check/site_programs.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

#include "site_check/check_pattern.h"

namespace site_check {

namespace {

// The table arrives as text at build time; read_marks parses it on the first call to marks().
constexpr std::string_view TABLE =
#include "site_programs_table.inc"
    ;

struct Mark {
    QString name;
    bool in_head = false;
    QRegularExpression pattern;
};

// Each line holds a name, "head" or another word, and a pattern, separated by tabs. Comment lines,
// lines without exactly three fields and patterns that fail to compile are skipped, so a bad row
// drops out quietly. Table order is kept, and site_program takes the first hit, so earlier rows
// win.
std::vector<Mark> read_marks() {
    std::vector<Mark> marks;
    const QString table = QString::fromUtf8(TABLE.data(), static_cast<qsizetype>(TABLE.size()));
    for (const QString& line : table.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() != 3)
            continue;
        // Any second field other than "head" matches the pattern against the decoded page instead.
        Mark mark{fields[0], fields[1] == QLatin1String("head"),
                  check_pattern(fields[2], QRegularExpression::CaseInsensitiveOption)};
        if (!mark.pattern.isValid())
            continue;
        mark.pattern.optimize();
        marks.push_back(std::move(mark));
    }
    return marks;
}

const std::vector<Mark>& marks() {
    static const std::vector<Mark> all = read_marks();
    return all;
}

// The content of the page's <meta name="generator" content="...">, in either order.
QString generator(const QString& page) {
    static const QRegularExpression meta = check_pattern(QStringLiteral(R"re(<meta\b[^>]*\bname\s*=\s*["']?generator\b[^>]*>)re"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression content = check_pattern(QStringLiteral(R"re(\bcontent\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))re"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Only the first generator tag in the page counts.
    const QRegularExpressionMatch tag = meta.match(page);
    if (!tag.hasMatch())
        return {};
    const QRegularExpressionMatch value = content.match(tag.capturedView(0));
    if (!value.hasMatch())
        return {};
    // The three groups are the double-quoted, single-quoted and unquoted forms of the value, and
    // only the one that took part starts at 0 or later. For content='X 2', group 2 holds it. Runs
    // of white space collapse, and the value is cut to 100 UTF-16 units.
    for (int group = 1; group <= 3; ++group)
        if (value.capturedStart(group) >= 0)
            return value.captured(group).simplified().left(100);
    return {};
}

} // namespace

std::string site_program(const QString& page, std::string_view head) {
    if (const QString declared = generator(page); !declared.isEmpty())
        return declared.toStdString();
    // Latin-1 maps every byte to one character, so no head byte is rejected as invalid.
    const QString head_text = QString::fromLatin1(head.data(), static_cast<qsizetype>(head.size()));
    for (const Mark& mark : marks()) {
        const QRegularExpressionMatch found = mark.pattern.match(mark.in_head ? head_text : page);
        if (!found.hasMatch())
            continue;
        QString program = mark.name;
        // A first capture group that captured text is taken as the version: name "X" with capture
        // "6.4" gives "X 6.4".
        if (found.lastCapturedIndex() >= 1 && !found.captured(1).isEmpty())
            program += QLatin1Char(' ') + found.captured(1);
        return program.toStdString();
    }
    return {};
}

} // namespace site_check
