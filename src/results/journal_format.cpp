/*
 * Turns result rows into journal lines and back. journal_line escapes each text and writes the
 * three numbers in decimal, adding a ninth field only when the row names an engine; journal_text
 * joins those lines in order. read_journal cuts the bytes at each LF and hands every line to
 * parse_line, which splits it at TAB, unescapes the texts and parses the numbers, so a row written
 * by journal_line reads back equal to itself.
 */
#include "results/journal_format.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace results {

namespace {

constexpr char field_separator = '\t';
constexpr char line_end = '\n';
constexpr int field_count = 8;
// A row of another engine than the default one carries its engine in a ninth field; rows of
// the default engine (百度) are written as they always were.
constexpr int engine_field_count = 9;

void append_escaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
}

// Into `out`, which is empty; false when the field is damaged.
bool unescape_into(std::string_view field, std::string& out) {
    // Most fields hold no backslash and are copied whole. Otherwise the part before the first
    // backslash is copied, then each escape is undone: the field a\tb (backslash, t) becomes a,
    // TAB, b.
    std::size_t i = field.find('\\');
    if (i == std::string_view::npos) {
        out.assign(field); // most texts: nothing to undo
        return true;
    }
    out.reserve(field.size());
    out.append(field.substr(0, i));
    for (; i < field.size(); ++i) {
        if (field[i] != '\\') {
            out += field[i];
            continue;
        }
        // A backslash at the very end has nothing to escape and marks the field damaged, as does
        // any escape other than the four that append_escaped writes.
        if (++i == field.size())
            return false;
        switch (field[i]) {
        case '\\':
            out += '\\';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case 'n':
            out += '\n';
            break;
        default:
            return false;
        }
    }
    return true;
}

std::optional<int> number(std::string_view field) {
    int value = 0;
    const char* end = field.data() + field.size();
    // from_chars accepts a leading minus, so the negative RULE_* values written by std::to_string
    // read back; a plus sign, spaces or trailing bytes fail.
    const auto [stop, error] = std::from_chars(field.data(), end, value);
    if (field.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// Into `row`, which is empty; false when the line is damaged.
bool parse_line(std::string_view line, ResultRow& row) {
    std::string_view fields[engine_field_count];
    int found = 0;
    for (;;) {
        const std::size_t cut = line.find(field_separator);
        // Checked before storing: a tenth field fails the line here, so fields never overflows.
        if (found == engine_field_count)
            return false;
        fields[found++] = line.substr(0, cut);
        if (cut == std::string_view::npos)
            break;
        line.remove_prefix(cut + 1);
    }
    // Eight fields leave engine empty; fewer than eight fail.
    if (found != field_count && found != engine_field_count)
        return false;
    std::string* texts[] = {&row.index_text, &row.site_url, &row.title, &row.keyword};
    for (int i = 0; i < 4; ++i)
        if (!unescape_into(fields[i], *texts[i]))
            return false;
    int* numbers[] = {&row.page, &row.rank, &row.rule};
    for (int i = 0; i < 3; ++i) {
        const auto value = number(fields[4 + i]);
        if (!value)
            return false;
        *numbers[i] = *value;
    }
    if (!unescape_into(fields[7], row.full_url))
        return false;
    // journal_line writes a ninth field only for a non-empty engine, so an empty ninth field
    // counts as damage.
    return found == field_count || (unescape_into(fields[8], row.engine) && !row.engine.empty());
}

} // namespace

std::string journal_line(const ResultRow& row) {
    std::string line;
    // The 48 extra bytes cover the eight separators, the LF and three ints of up to eleven
    // characters each; escapes may still make the string grow past this.
    line.reserve(row.index_text.size() + row.site_url.size() + row.title.size() + row.keyword.size() +
                 row.full_url.size() + row.engine.size() + 48);
    for (const std::string* text : {&row.index_text, &row.site_url, &row.title, &row.keyword}) {
        append_escaped(line, *text);
        line += field_separator;
    }
    for (const int value : {row.page, row.rank, row.rule}) {
        line += std::to_string(value);
        line += field_separator;
    }
    append_escaped(line, row.full_url);
    if (!row.engine.empty()) {
        line += field_separator;
        append_escaped(line, row.engine);
    }
    line += line_end;
    return line;
}

std::string journal_text(const std::vector<ResultRow>& rows) {
    std::string text;
    for (const ResultRow& row : rows)
        text += journal_line(row);
    return text;
}

JournalContents read_journal(std::string_view bytes) {
    JournalContents contents;
    // There is at most one row per LF, so the vector is allocated once.
    contents.rows.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), line_end)));
    while (!bytes.empty()) {
        const std::size_t end = bytes.find(line_end);
        if (end == std::string_view::npos) {
            contents.whole = false; // cut off by a crash
            break;
        }
        // Parsed in place: a long journal is read at every start.
        if (!parse_line(bytes.substr(0, end), contents.rows.emplace_back())) {
            // The half-filled row is dropped; the lines after it are still read.
            contents.rows.pop_back();
            contents.whole = false;
        }
        // Stepping past the LF means an empty line (two LFs in a row) is parsed as one empty field
        // and counted as damage.
        bytes.remove_prefix(end + 1);
    }
    return contents;
}

} // namespace results
