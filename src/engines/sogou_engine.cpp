// 搜狗 (Sogou), desktop result pages. Entries are div.rb (older layout), div.vrResult and
// div.vrwrap (today's, those holding a special-wrap are the engine's own blocks), titled
// by h3.pt a, h3.vrt a, h3.vrTitle a or h3.vr-title a. Links go through the engine's
// "/link?url=" redirect; the real address is the entry's data-url, else the address
// shown under the title (cite, or the element of class citeurl).

#include "engines/engine_list.h"
#include "engines/layout_scan.h"
#include "engines/suggestion_json.h"
#include "harvest/markup_text.h"
#include "text/code_page.h"
#include "text/gbk.h"

namespace engines {

namespace {

constexpr std::string_view REDIRECT_HOST = "www.sogou.com";

std::string page_url(std::string_view base, std::string_view encoded_keyword, int page) {
    return std::string(base) + "/web?query=" + std::string(encoded_keyword) + "&page=" + std::to_string(page + 1);
}

bool is_redirect(std::string_view href) {
    return href.starts_with("/link?") || text::contains(href, "sogou.com/link?", true);
}

harvest::FoundEntries read_entries(std::string_view page_text) {
    harvest::FoundEntries found;
    const std::string_view page = text::up_to_zero(page_text);
    const auto containers = elements_where(page, [](const harvest::StartTag& tag) {
        return is_element(tag, "div", "rb") || is_element(tag, "div", "vrwrap") || is_element(tag, "div", "vrResult");
    });
    for (const Element& container : containers) {
        if (text::contains(container.content, "special-wrap"))
            continue;
        const auto title = title_link(container.content, [](const harvest::StartTag& tag) {
            return is_element(tag, "h3", "pt") || is_element(tag, "h3", "vr-title") || is_element(tag, "h3", "vrTitle") ||
                   is_element(tag, "h3", "vrt");
        });
        if (!title)
            continue;
        const Element& link = title->link;
        const std::string href = address_attribute(title->heading, link, "href").value_or(std::string());
        std::optional<std::string> address = href;
        if (is_redirect(href)) {
            address = first_attribute_anywhere(container.content, "data-url");
            if (!address)
                address = shown_address(container.content);
            if (!address) {
                ++found.redirects_skipped;
                continue;
            }
        }
        add_entry(found, *address, link.content, REDIRECT_HOST);
    }
    return found;
}

std::string suggestion_url(std::string_view base, std::string_view keyword) {
    return std::string(base) + "/suggnew/ajajjson?type=web&key=" + text::url_encode(keyword);
}

// window.sogou.sug(["keyword",["suggestion",...],...],-1);
std::vector<std::string> read_suggestions(std::string_view answer) {
    return json_array_strings(answer, 1);
}

} // namespace

const EngineProfile& sogou_engine() {
    static const EngineProfile profile = {
        .short_name = "sogou",
        .name_utf8 = "搜狗",
        .search_service = SITEHARVEST_SOGOU_SEARCH_URL,
        .suggest_service = SITEHARVEST_SOGOU_SUGGEST_URL,
        .page_url = page_url,
        .page_headers = DESKTOP_BROWSER_HEADERS,
        .read_entries = read_entries,
        .marks = {.verify_addresses = {"/antispider"},
                  .verify_texts = {harvest::BodyMark("/antispider/")},
                  .no_results_texts = {harvest::BodyMark("noresult_part1_container")}},
        .suggestion_url = suggestion_url,
        .read_suggestions = read_suggestions,
    };
    return profile;
}

} // namespace engines
