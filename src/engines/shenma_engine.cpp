// 神马 (Shenma), mobile result pages. Today's cards are div.qk-card, linked and titled by
// a.qk-link-wrapper (the title text in .qk-title); the older layout's cards are
// div.ali_row, titled by their first heading or title class and linked by their first
// link. Ads (their links go through "adclick" or an ad host, or the card says 广告) are
// not entries.

#include "engines/engine_list.h"
#include "engines/layout_scan.h"
#include "engines/suggestion_json.h"
#include "harvest/title_markup.h"
#include "text/code_page.h"
#include "text/gbk.h"

namespace engines {

namespace {

constexpr std::string_view REDIRECT_HOST = "m.sm.cn";

std::string page_url(std::string_view base, std::string_view encoded_keyword, int page) {
    return std::string(base) + "/s?q=" + std::string(encoded_keyword) + "&page=" + std::to_string(page + 1);
}

bool is_ad(std::string_view container, std::string_view address) {
    static const std::string ad_label = text::utf8_to_ansi(">广告<");
    return text::contains(address, "adclick", true) || text::contains(address, "dailyact.cn", true) ||
           text::contains(container, ad_label);
}

void read_card(harvest::FoundEntries& found, std::string_view card) {
    auto link =
        first_element_where(card, [](const harvest::StartTag& tag) { return is_element(tag, "a", "qk-link-wrapper"); });
    if (!link)
        link = first_element_where(card, [&](const harvest::StartTag& tag) {
            return is_element(tag, "a") && harvest::attribute_value(card, tag, "href").has_value();
        });
    if (!link)
        return;
    const std::optional<std::string> address = address_attribute(card, *link, "href");
    if (!address || is_ad(card, *address))
        return;
    std::string_view title = link->content;
    if (const auto qk_title = first_element_where(
            link->content, [](const harvest::StartTag& tag) { return is_element(tag, "", "qk-title"); }))
        title = qk_title->content;
    else if (const auto markup = harvest::title_markup(card))
        title = *markup;
    add_entry(found, *address, title, REDIRECT_HOST);
}

harvest::FoundEntries read_entries(std::string_view page_text) {
    harvest::FoundEntries found;
    const std::string_view page = text::up_to_zero(page_text);
    const auto cards = elements_where(page, [](const harvest::StartTag& tag) {
        return is_element(tag, "div", "qk-card") || is_element(tag, "div", "ali_row");
    });
    for (const Element& card : cards)
        read_card(found, card.content);
    return found;
}

std::string suggestion_url(std::string_view base, std::string_view keyword) {
    return std::string(base) + "/web?q=" + text::url_encode(keyword);
}

// {"r":[{"w":"suggestion"},...]}
std::vector<std::string> read_suggestions(std::string_view answer) {
    return json_member_strings(answer, "w");
}

} // namespace

const EngineProfile& shenma_engine() {
    static const EngineProfile profile = {
        .short_name = "shenma",
        .name_utf8 = "神马",
        .search_service = SITEHARVEST_SHENMA_SEARCH_URL,
        .suggest_service = SITEHARVEST_SHENMA_SUGGEST_URL,
        .page_url = page_url,
        .page_headers = MOBILE_BROWSER_HEADERS,
        .read_entries = read_entries,
        // The captcha answer: a redirect to the "punish" page, or its call in the body.
        .marks = {.verify_addresses = {"_____tmd_____/punish", "x5secdata"},
                  .verify_texts = {harvest::BodyMark("_____tmd_____/punish"),
                                   harvest::BodyMark("\"action\":\"captcha\"")},
                  .no_results_texts = {}},
        .suggestion_url = suggestion_url,
        .read_suggestions = read_suggestions,
    };
    return profile;
}

} // namespace engines
