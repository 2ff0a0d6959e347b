#include "harvest/todays_layout.h"

#include <optional>
#include <string>

#include "harvest/markup_text.h"
#include "text/gbk.h"

namespace harvest {

namespace {

struct DataLogTag {
    std::size_t start = 0;     // byte offset of "<"
    std::size_t value_end = 0; // byte offset just past the attribute value
    std::string value;         // as written, references not yet decoded
};

// The inner markup of the first whole <h3 ...>...</h3> in `piece`; empty when none.
std::string_view first_h3(std::string_view piece) {
    std::size_t from = 0;
    while (true) {
        const std::size_t open = text::find(piece, "<h3", from, true);
        if (open == text::npos || open + 3 >= piece.size())
            return {};
        const char after = piece[open + 3];
        if (after == '>' || after == '/' || after == ' ' || after == '\t' || after == '\r' || after == '\n') {
            const std::size_t open_end = piece.find('>', open + 3);
            if (open_end == std::string_view::npos)
                return {};
            const std::size_t close = text::find(piece, "</h3", open_end + 1, true);
            if (close == text::npos)
                return {};
            return piece.substr(open_end + 1, close - open_end - 1);
        }
        from = open + 3;
    }
}

// The data-log tags the pattern finds, with their byte offsets. The engine reports
// character positions; each tag's text is looked for after the previous tag instead,
// which finds it exactly since the matches come left to right without overlap.
std::vector<DataLogTag> data_log_tags(text::RegexObject& regex, std::string_view page) {
    std::vector<DataLogTag> tags;
    if (!text::contains(page, "data-log", true))
        return tags; // spares converting a page of the older layout for nothing
    regex.execute(DATA_LOG_TAG_PATTERN, page);
    const int count = regex.match_count();
    std::size_t from = 0;
    for (int match = 1; match <= count; ++match) {
        const std::string tag_text = regex.match_text(match);
        const std::size_t start = text::find(page, tag_text, from);
        if (tag_text.empty() || start == text::npos)
            continue; // a tag with bytes GBK cannot read comes back changed
        DataLogTag tag;
        tag.start = start;
        tag.value_end = start + tag_text.size() - 1; // the closing quote ends the match
        tag.value = regex.submatch_text(match, 1);
        if (tag.value.empty())
            tag.value = regex.submatch_text(match, 2);
        tags.push_back(std::move(tag));
        from = start + tag_text.size();
    }
    return tags;
}

} // namespace

std::vector<PageEntry> todays_layout_entries(text::RegexObject& regex, std::string_view page_text) {
    const std::string_view page = text::up_to_zero(page_text);
    const std::vector<DataLogTag> tags = data_log_tags(regex, page);
    std::vector<PageEntry> entries;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const std::string json = decode_entities(tags[i].value, Unspellable::percent_encoded);
        const std::optional<std::string> address = json_string_member(json, "mu");
        if (!address)
            continue;
        const std::optional<std::string> site = site_from_address(*address);
        if (!site)
            continue;
        const std::size_t end = i + 1 < tags.size() ? tags[i + 1].start : page.size();
        const std::string_view container = page.substr(tags[i].value_end, end - tags[i].value_end);
        entries.push_back({site_from_display(*site), clean_title(visible_text(first_h3(container))), *address});
    }
    return entries;
}

} // namespace harvest
