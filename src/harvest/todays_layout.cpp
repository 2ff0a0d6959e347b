#include "harvest/todays_layout.h"

#include <optional>
#include <string>
#include <utility>

#include "harvest/json_member.h"
#include "harvest/markup_text.h"
#include "harvest/title_markup.h"
#include "text/gbk.h"

namespace harvest {

namespace {

struct DataLogTag {
    std::size_t start = 0;     // byte offset of "<"
    std::size_t value_end = 0; // byte offset just past the attribute value
    std::string value;         // as written, references not yet decoded
};

// Where the start tag of a "data-log" written at `at` would lie: from the last "<"
// before it to just past its quoted value; nothing when no quoted value follows. Only a
// guess, cheap to make: the pattern decides. "<", "=", quotes and "-" lie below 0x40,
// so they are never the trail byte of a GBK character.
std::optional<std::pair<std::size_t, std::size_t>> tag_window(std::string_view page, std::size_t at) {
    const std::size_t open = page.rfind('<', at);
    if (open == std::string_view::npos)
        return std::nullopt;
    std::size_t i = at + 8;
    const auto skip_space = [&page, &i] {
        while (i < page.size() &&
               (page[i] == ' ' || page[i] == '\t' || page[i] == '\r' || page[i] == '\n' || page[i] == '\f'))
            ++i;
    };
    skip_space();
    if (i >= page.size() || page[i] != '=')
        return std::nullopt;
    ++i;
    skip_space();
    if (i >= page.size() || (page[i] != '"' && page[i] != '\''))
        return std::nullopt;
    const std::size_t close = page.find(page[i], i + 1);
    if (close == std::string_view::npos)
        return std::nullopt;
    return std::pair{open, close + 1};
}

// The data-log tags of the page with their byte offsets. The engine is handed only the
// few places a "data-log" is written, not the whole page: most of a page is styles,
// scripts and other markup that converting and scanning would cost far more than the
// tags themselves.
std::vector<DataLogTag> data_log_tags(text::RegexObject& regex, std::string_view page) {
    std::vector<DataLogTag> tags;
    std::size_t searched = 0; // no tag starts before this
    for (std::size_t dash = page.find('-', 4); dash != std::string_view::npos; dash = page.find('-', dash + 1)) {
        const std::size_t at = dash - 4;
        if (at < searched || !text::equals_ignore_case(page.substr(at, 8), "data-log"))
            continue;
        const auto window = tag_window(page, at);
        if (!window || window->first < searched)
            continue;
        const std::string_view tag_text = page.substr(window->first, window->second - window->first);
        if (!regex.execute(DATA_LOG_TAG_PATTERN, tag_text, {.global_match = false}) || regex.match_count() != 1)
            continue;
        const std::string match = regex.match_text(1);
        // The match must be the whole window: the tag from its "<" to the value's quote.
        if (match.size() != tag_text.size())
            continue;
        DataLogTag tag;
        tag.start = window->first;
        tag.value_end = window->second - 1;
        tag.value = regex.submatch_text(1, 1);
        if (tag.value.empty())
            tag.value = regex.submatch_text(1, 2);
        tags.push_back(std::move(tag));
        searched = window->second;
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
        entries.push_back({site_from_display(*site),
                           clean_title(visible_text(title_markup(container).value_or(std::string_view{}))), *address});
    }
    return entries;
}

} // namespace harvest
