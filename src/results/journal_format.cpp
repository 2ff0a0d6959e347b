#include "results/journal_format.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace results {

namespace {

constexpr char field_separator = '\t';
constexpr char line_end = '\n';
constexpr int field_count = 8;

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

std::optional<std::string> unescaped(std::string_view field) {
    std::size_t i = field.find('\\');
    if (i == std::string_view::npos)
        return std::string(field); // most texts: nothing to undo
    std::string out;
    out.reserve(field.size());
    out.append(field.substr(0, i));
    for (; i < field.size(); ++i) {
        if (field[i] != '\\') {
            out += field[i];
            continue;
        }
        if (++i == field.size())
            return std::nullopt;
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
            return std::nullopt;
        }
    }
    return out;
}

std::optional<int> number(std::string_view field) {
    int value = 0;
    const char* end = field.data() + field.size();
    const auto [stop, error] = std::from_chars(field.data(), end, value);
    if (field.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

std::optional<ResultRow> parse_line(std::string_view line) {
    std::string_view fields[field_count];
    int found = 0;
    for (;;) {
        const std::size_t cut = line.find(field_separator);
        if (found == field_count)
            return std::nullopt;
        fields[found++] = line.substr(0, cut);
        if (cut == std::string_view::npos)
            break;
        line.remove_prefix(cut + 1);
    }
    if (found != field_count)
        return std::nullopt;
    ResultRow row;
    std::string* texts[] = {&row.index_text, &row.site_url, &row.title, &row.keyword};
    for (int i = 0; i < 4; ++i) {
        auto text = unescaped(fields[i]);
        if (!text)
            return std::nullopt;
        *texts[i] = std::move(*text);
    }
    int* numbers[] = {&row.page, &row.rank, &row.rule};
    for (int i = 0; i < 3; ++i) {
        const auto value = number(fields[4 + i]);
        if (!value)
            return std::nullopt;
        *numbers[i] = *value;
    }
    auto full_url = unescaped(fields[7]);
    if (!full_url)
        return std::nullopt;
    row.full_url = std::move(*full_url);
    return row;
}

} // namespace

std::string journal_line(const ResultRow& row) {
    std::string line;
    line.reserve(row.index_text.size() + row.site_url.size() + row.title.size() + row.keyword.size() +
                 row.full_url.size() + 48);
    for (const std::string* text : {&row.index_text, &row.site_url, &row.title, &row.keyword}) {
        append_escaped(line, *text);
        line += field_separator;
    }
    for (const int value : {row.page, row.rank, row.rule}) {
        line += std::to_string(value);
        line += field_separator;
    }
    append_escaped(line, row.full_url);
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
    contents.rows.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), line_end)));
    while (!bytes.empty()) {
        const std::size_t end = bytes.find(line_end);
        if (end == std::string_view::npos) {
            contents.whole = false; // cut off by a crash
            break;
        }
        if (auto row = parse_line(bytes.substr(0, end)))
            contents.rows.push_back(std::move(*row));
        else
            contents.whole = false;
        bytes.remove_prefix(end + 1);
    }
    return contents;
}

} // namespace results
