// 360搜索, desktop result pages. Entries are li.res-list titled by h3.res-title a; the
// link may go through the engine's own "so.com/link?" redirect, and the real address is
// the link's data-mdurl, else its data-url, else its href; a redirect that hides it
// ("/link?m=…") is listed by the address the entry shows (its cite).

#include "engines/engine_list.h"
#include "engines/layout_scan.h"
#include "engines/suggestion_json.h"
#include "harvest/markup_text.h"
#include "text/code_page.h"
#include "text/gbk.h"

namespace engines {

namespace {

// add_entry counts an entry whose site is this host as a skipped redirect instead of listing it.
constexpr std::string_view REDIRECT_HOST = "www.so.com";

std::string page_url(std::string_view base, std::string_view encoded_keyword, int page) {
    // pn is 1-based: page 0 requests pn=1.
    return std::string(base) + "/s?q=" + std::string(encoded_keyword) + "&pn=" + std::to_string(page + 1);
}

harvest::FoundEntries read_entries(std::string_view page_text) {
    harvest::FoundEntries found;
    const std::string_view page = text::up_to_zero(page_text);
    const auto containers =
        elements_where(page, [](const harvest::StartTag& tag) { return is_element(tag, "li", "res-list"); });
    for (const Element& container : containers) {
        // A container without an h3.res-title holding a link gives no entry.
        const auto title = title_link(container.content,
                                      [](const harvest::StartTag& tag) { return is_element(tag, "h3", "res-title"); });
        if (!title)
            continue;
        const Element& link = title->link;
        std::optional<std::string> address;
        // The first non-empty attribute wins; when all are empty, the last one read is kept, and a
        // missing href leaves no address at all.
        for (std::string_view name : {"data-mdurl", "data-url", "href"}) {
            address = address_attribute(title->heading, link, name);
            if (address && !address->empty())
                break;
        }
        if (!address)
            continue;
        // A redirect is replaced only when the cite gives an address; otherwise it goes to
        // add_entry unchanged.
        if (address->starts_with("/link?") || text::contains(*address, "so.com/link?", true))
            if (std::optional<std::string> shown = shown_address(container.content))
                address = std::move(shown);
        add_entry(found, *address, link.content, REDIRECT_HOST);
    }
    return found;
}

std::string suggestion_url(std::string_view base, std::string_view keyword) {
    // The keyword is URL-encoded here, unlike the result-page request, whose keyword arrives
    // already encoded.
    return std::string(base) + "/suggest?format=json&word=" + text::url_encode(keyword);
}

// {"result":[{"word":"suggestion",...},...],...}
std::vector<std::string> read_suggestions(std::string_view answer) {
    return json_member_strings(answer, "word");
}

} // namespace

const EngineProfile& so360_engine() {
    // A verification page is marked by a redirect to the captcha host or by the GBK title text;
    // no-results pages are marked by the class or id.
    static const EngineProfile profile = {
        .short_name = "360",
        .name_utf8 = "360搜索",
        .search_service = SITEHARVEST_SO360_SEARCH_URL,
        .suggest_service = SITEHARVEST_SO360_SUGGEST_URL,
        .page_url = page_url,
        .page_headers = DESKTOP_BROWSER_HEADERS,
        .read_entries = read_entries,
        .marks = {.verify_addresses = {"qcaptcha.so.com"},
                  .verify_texts = {harvest::BodyMark(text::utf8_to_ansi("<title>访问异常页面"))},
                  .no_results_texts = {harvest::BodyMark("class=\"no-result\""),
                                       harvest::BodyMark("id=\"no-result\"")}},
        .suggestion_url = suggestion_url,
        .read_suggestions = read_suggestions,
    };
    return profile;
}

} // namespace engines
