// 必应 (Bing China), desktop result pages. Entries are li.b_algo titled by their first
// h2 a. Links may go through the engine's "/ck/a?" redirect, whose "u" parameter holds
// the real address as "a1" and its base64url form.

#include <QByteArray>

#include "engines/engine_list.h"
#include "engines/layout_scan.h"
#include "engines/suggestion_json.h"
#include "text/code_page.h"
#include "text/gbk.h"

namespace engines {

namespace {

std::string page_url(std::string_view base, std::string_view encoded_keyword, int page) {
    std::string url = std::string(base) + "/search?q=" + std::string(encoded_keyword);
    // Page 1 carries no offset; later pages name their first entry and the form the
    // engine's own "next page" link sends (PERE on page 2, PERE1 on page 3, ...).
    if (page > 0) {
        url += "&first=" + std::to_string(static_cast<long long>(page) * 10 + 1);
        url += "&FORM=PERE";
        if (page > 1)
            url += std::to_string(page - 1);
    }
    return url;
}

// Nothing when `encoded` holds a byte base64url has not.
std::optional<std::string> base64url_decoded(std::string_view encoded) {
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        QByteArray(encoded.data(), static_cast<qsizetype>(encoded.size())),
        QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded.toStdString();
}

bool is_redirect(std::string_view href) {
    const std::optional<std::string> site = harvest::site_from_address(href);
    return site && site->ends_with("bing.com") && text::contains(href, "/ck/a?");
}

// The real address of a "/ck/a?...&u=a1<base64url>&..." link.
std::optional<std::string> redirect_target(std::string_view href) {
    for (std::size_t at = href.find("u=a1"); at != std::string_view::npos; at = href.find("u=a1", at + 1)) {
        if (at == 0 || (href[at - 1] != '&' && href[at - 1] != '?'))
            continue;
        const std::size_t start = at + 4;
        const std::string_view encoded = href.substr(start, href.find('&', start) - start);
        if (const auto decoded = base64url_decoded(encoded))
            return text::utf8_to_ansi(*decoded);
        return std::nullopt;
    }
    return std::nullopt;
}

harvest::FoundEntries read_entries(std::string_view page_text) {
    harvest::FoundEntries found;
    const std::string_view page = text::up_to_zero(page_text);
    const auto containers =
        elements_where(page, [](const harvest::StartTag& tag) { return is_element(tag, "li", "b_algo"); });
    for (const Element& container : containers) {
        const auto title =
            title_link(container.content, [](const harvest::StartTag& tag) { return is_element(tag, "h2"); });
        if (!title)
            continue;
        const Element& link = title->link;
        std::optional<std::string> address = address_attribute(title->heading, link, "href");
        if (address && is_redirect(*address)) {
            address = redirect_target(*address);
            if (!address) {
                ++found.redirects_skipped;
                continue;
            }
        }
        if (address)
            add_entry(found, *address, link.content, {});
    }
    return found;
}

std::string suggestion_url(std::string_view base, std::string_view keyword) {
    return std::string(base) + "/osjson.aspx?query=" + text::url_encode(keyword);
}

// The OpenSearch form: ["keyword",["suggestion",...]]
std::vector<std::string> read_suggestions(std::string_view answer) {
    return json_array_strings(answer, 1);
}

} // namespace

const EngineProfile& bing_engine() {
    static const EngineProfile profile = {
        .short_name = "bing",
        .name_utf8 = "必应",
        .search_service = SITEHARVEST_BING_SEARCH_URL,
        .suggest_service = SITEHARVEST_BING_SUGGEST_URL,
        .page_url = page_url,
        .page_headers = DESKTOP_BROWSER_HEADERS,
        .read_entries = read_entries,
        .marks = {.verify_addresses = {"/challenge/verify", "/captcha"},
                  .verify_texts = {},
                  .no_results_texts = {harvest::BodyMark("class=\"b_no\"")}},
        .repeated_first_page_is_blocked = true,
        .suggestion_url = suggestion_url,
        .read_suggestions = read_suggestions,
    };
    return profile;
}

} // namespace engines
