// The harvester's page-to-rows step: entries of a result page, the title cut, the site
// address and the exclusion lines; the rule for today's layout and the reference and
// JSON decoding it rests on; every engine's own layouts and suggestion answers.
// Fields: page text, exclusion file bytes, title.

#include <algorithm>

#include "engines/engine_list.h"
#include "fuzz_input.h"
#include "harvest/entry_pattern.h"
#include "harvest/entry_rules.h"
#include "harvest/exclusion_list.h"
#include "harvest/json_member.h"
#include "harvest/markup_text.h"
#include "harvest/result_page.h"
#include "harvest/todays_layout.h"
#include "reference_regex.h"
#include "results/result_row.h"
#include "text/gbk.h"

namespace {

void check_title(std::string_view raw_title) {
    const std::string title = harvest::clean_title(raw_title);
    FUZZ_CHECK(title.size() <= harvest::TITLE_KEEP_BYTES);
    // A tail of the text without its tags, starting on a whole character.
    const std::string untagged = text::replace_all(text::replace_all(raw_title, "<em>", "", true), "</em>", "", true);
    FUZZ_CHECK(untagged.ends_with(title));
    FUZZ_CHECK(fuzz::boundaries(untagged)[untagged.size() - title.size()]);
    // Nothing whole is left out: one character more would not fit.
    if (title.size() < untagged.size()) {
        const std::vector<bool> at = fuzz::boundaries(untagged);
        std::size_t previous = untagged.size() - title.size() - 1;
        while (!at[previous])
            --previous;
        FUZZ_CHECK(untagged.size() - previous > harvest::TITLE_KEEP_BYTES);
    }
}

// The decoders on any text: what they promise of their output.
void check_decoders(std::string_view raw) {
    const std::string decoded = harvest::decode_entities(raw);
    if (raw.find('&') == std::string_view::npos)
        FUZZ_CHECK(decoded == raw);
    FUZZ_CHECK(decoded.size() <= raw.size() + 8 * std::count(raw.begin(), raw.end(), '&'));
    (void)harvest::json_string_member(raw, "mu");
    const std::string visible = harvest::visible_text(raw);
    FUZZ_CHECK(text::find(visible, "  ") == text::npos);
    FUZZ_CHECK(text::trimmed(visible) == visible);
    // A string member, written out and read back.
    std::string escaped;
    for (const char c : raw)
        if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x80)
            escaped += c;
    FUZZ_CHECK(harvest::json_string_member("{\"a\":[1,{\"mu\":2}], \"mu\" : \"" + escaped + "\"}", "mu") == escaped);
}

// Today's layout: every entry has an http(s) address whose site is the row's.
void check_todays_layout(std::string_view page, text::RegexObject& regex) {
    const std::vector<harvest::PageEntry> entries = harvest::todays_layout_entries(regex, page);
    for (const harvest::PageEntry& entry : entries) {
        const auto site = harvest::site_from_address(entry.full_url);
        FUZZ_CHECK(site.has_value());
        FUZZ_CHECK(entry.site_url == harvest::site_from_display(*site));
        FUZZ_CHECK(entry.title.size() <= harvest::TITLE_KEEP_BYTES);
    }
    // The rules in order: the entry pattern wins whenever it finds anything.
    harvest::EntryRules rules(nullptr, harvest::baidu_entries);
    const harvest::FoundEntries found = rules.find(page);
    text::RegexObject entry_regex;
    const std::vector<harvest::PageEntry> old_layout = harvest::page_entries(entry_regex, page);
    if (!old_layout.empty()) {
        FUZZ_CHECK(found.rule == results::RULE_ENTRY_PATTERN && found.entries.size() == old_layout.size());
    } else {
        FUZZ_CHECK(found.entries.size() == entries.size());
        FUZZ_CHECK(entries.empty() || found.rule == results::RULE_TODAYS_LAYOUT);
    }
}

// Every engine's layouts: each entry has an http(s) address whose site is the row's, and
// is never the engine's own redirect; the page's class follows from what was found. The
// default engine's entry pattern gives a site as the page writes it, without an address:
// its rules are checked above.
void check_engines(std::string_view page) {
    for (const engines::EngineProfile* engine : engines::all_engines()) {
        (void)engine->read_suggestions(page);
        const harvest::FoundEntries found = engine->read_entries(page);
        FUZZ_CHECK(found.redirects_skipped >= 0);
        for (const harvest::PageEntry& entry : found.entries) {
            if (engine->default_engine && found.rule == results::RULE_ENTRY_PATTERN)
                continue;
            const auto site = harvest::site_from_address(entry.full_url);
            FUZZ_CHECK(site.has_value());
            FUZZ_CHECK(entry.site_url == harvest::site_from_display(*site));
            FUZZ_CHECK(entry.title.size() <= harvest::TITLE_KEEP_BYTES);
        }
        web::PageFetch fetch;
        fetch.status = 200;
        fetch.text = std::string(page);
        const harvest::PageClass page_class = harvest::classify_page(fetch, found.entries.size(), engine->marks);
        FUZZ_CHECK(page_class != harvest::PageClass::failed);
        FUZZ_CHECK(found.entries.empty() == (page_class != harvest::PageClass::entries) ||
                   page_class == harvest::PageClass::blocked);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::FuzzInput input = fuzz::split_input(data, size, 3);
    const std::string_view page = input.field(0);
    const std::string_view exclusion_file = input.field(1);
    const std::string_view raw_title = input.field(2);

    const std::vector<std::string> lines = harvest::exclusion_lines(exclusion_file);
    for (const std::string& line : lines)
        FUZZ_CHECK(text::find(line, "\r\n") == text::npos && line.find('\0') == std::string::npos);

    text::RegexObject regex;
    const std::vector<harvest::PageEntry> entries = harvest::page_entries(regex, page);
    for (const harvest::PageEntry& entry : entries) {
        FUZZ_CHECK(entry.site_url.starts_with("http://") && entry.site_url.ends_with("/"));
        FUZZ_CHECK(entry.title.size() <= harvest::TITLE_KEEP_BYTES);
        bool expected = false;
        for (const std::string& line : lines)
            expected = expected || (!line.empty() && text::contains(entry.site_url, line));
        FUZZ_CHECK(harvest::is_excluded(entry.site_url, lines) == expected);
    }
    // The entries a plain scan of the page finds, in the same order.
    if (const auto reference = fuzz::reference_matches(harvest::ENTRY_PATTERN, page, false, true, true)) {
        if (!page.empty()) {
            FUZZ_CHECK(entries.size() == reference->matches.size());
            for (std::size_t i = 0; i < entries.size(); ++i) {
                FUZZ_CHECK(entries[i].site_url == harvest::site_from_display(reference->group_text(i, 4)));
                FUZZ_CHECK(entries[i].title == harvest::clean_title(reference->group_text(i, 2)));
            }
        }
    }
    // The same object serves the next page.
    FUZZ_CHECK(harvest::page_entries(regex, page).size() == entries.size());

    check_title(raw_title);
    check_decoders(raw_title);
    check_todays_layout(page, regex);
    check_engines(page);
    const std::string site = harvest::site_from_display(raw_title);
    FUZZ_CHECK(site == "http://" + std::string(raw_title) + "/");
    return 0;
}
