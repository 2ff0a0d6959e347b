/*
 * Works out where each link of a parsed result page leads and which hosts are the engine's.
 * EngineHosts reads the page once at construction: it gathers the hosts the page names for itself
 * and resolves each <a> into a LinkFacts entry. It also adds hosts that wrap links to several
 * sites or pass many tokens through one path. target_of looks up those facts by element index and
 * unwraps engine redirects, judged by is_engine_host, whose brands come from the learned hosts.
 */
#include "page_reader/link_targets.h"

#include <QByteArray>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <map>
#include <set>

namespace page_reader {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return out;
}

bool is_http(std::string_view address) {
    const std::string head = lower(address.substr(0, 8));
    return head.starts_with("http://") || head.starts_with("https://");
}

std::string utf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString qstring(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Second-level labels under which country domains register names (google.co.uk).
bool is_generic_second_level(std::string_view label) {
    static const std::set<std::string_view> labels = {"co", "com", "net", "org", "gov", "edu", "ac", "or", "ne", "go"};
    return labels.contains(label);
}

// A base64 text (standard or URL alphabet) that decodes to an http(s) address.
std::optional<std::string> base64_address(std::string_view value) {
    if (value.size() < 12)
        return std::nullopt;
    // Skip 2 also tries the value without a two-character prefix such as the "a1" before a
    // redirect's encoded address; each offset is decoded with the URL alphabet first, then the
    // standard one.
    for (std::size_t skip : {0, 2}) {
        const std::string_view part = value.substr(skip);
        const QByteArray decoded = QByteArray::fromBase64(QByteArray(part.data(), static_cast<qsizetype>(part.size())),
                                                          QByteArray::Base64UrlEncoding);
        const std::string_view text(decoded.constData(), static_cast<std::size_t>(decoded.size()));
        if (is_http(text))
            return std::string(text);
        const QByteArray standard =
            QByteArray::fromBase64(QByteArray(part.data(), static_cast<qsizetype>(part.size())));
        const std::string_view standard_text(standard.constData(), static_cast<std::size_t>(standard.size()));
        if (is_http(standard_text))
            return std::string(standard_text);
    }
    return std::nullopt;
}

std::string percent_decoded(std::string_view text) {
    const QByteArray bytes = QByteArray::fromPercentEncoding(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The path part an address names (without query), to compare links of one redirect.
std::string path_of(const QUrl& url) {
    return utf8(url.host().toLower()) + utf8(url.path());
}

// A query value that stands for a token of the engine's own: long and unreadable.
bool is_token(const QString& value) {
    // Sixteen characters or more, each a letter, digit or one of - _ = . %; a value holding a
    // space or slash is never a token.
    if (value.size() < 16)
        return false;
    for (const QChar c : value)
        if (!(c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u'=' || c == u'.' || c == u'%'))
            return false;
    return true;
}

} // namespace

std::string host_of(std::string_view address) {
    if (!is_http(address))
        return {};
    const QUrl url(qstring(address));
    return utf8(url.host().toLower());
}

std::string brand_of(std::string_view host) {
    std::vector<std::string_view> labels;
    std::size_t start = 0;
    // Splits on every dot, keeping empty labels; an empty host yields one empty label and so an
    // empty brand.
    while (start <= host.size()) {
        const std::size_t dot = host.find('.', start);
        const std::size_t end = dot == std::string_view::npos ? host.size() : dot;
        labels.push_back(host.substr(start, end - start));
        start = end + 1;
        if (dot == std::string_view::npos)
            break;
    }
    if (labels.size() < 2)
        return std::string(host);
    labels.pop_back(); // the top-level domain
    if (labels.size() >= 2 && is_generic_second_level(labels.back()))
        labels.pop_back();
    return std::string(labels.back());
}

std::optional<std::string> wrapped_target(std::string_view href) {
    const QUrl url(qstring(href), QUrl::TolerantMode);
    const QUrlQuery query(url);
    // Values arrive fully decoded; each is tried as an address, then percent-decoded once more,
    // then as base64, and the first parameter yielding an http(s) address wins.
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        std::string text = utf8(value);
        if (is_http(text))
            return text;
        // Some wrap it twice.
        std::string twice = percent_decoded(text);
        if (is_http(twice))
            return twice;
        if (std::optional<std::string> decoded = base64_address(text))
            return decoded;
    }
    // An address written into the path ("/…/**http%3A//example.com/").
    const std::string lowered = lower(href);
    // Searching from position 1 skips a scheme at the link's very start; the lowered copy has the
    // same length, so its positions cut the original href, whose case the decoding keeps.
    for (std::string_view marker : {"http%3a", "https%3a", "http://", "https://"}) {
        const std::size_t at = lowered.find(marker, 1);
        if (at == std::string::npos)
            continue;
        std::string inner = percent_decoded(href.substr(at));
        if (is_http(inner))
            return inner;
    }
    return std::nullopt;
}

EngineHosts::EngineHosts(const PageTree& tree, std::string_view page_address) {
    std::set<std::string> hosts;
    if (is_http(page_address)) {
        base_ = std::string(page_address);
        hosts.insert(host_of(page_address));
    }
    // Links that go through one path with varying tokens, by that path.
    std::map<std::string, std::set<std::string>> wrapped_sites;
    std::map<std::string, std::set<std::string>> tokens;
    std::map<std::string, std::set<std::string>> untokened; // the rest of each link's query
    for (const PageElement& element : tree.elements) {
        // A <base> only sets base_ when the page address did not.
        if (element.tag == "base" && is_http(element.href) && base_.empty())
            base_ = element.href;
        // Tags naming the page or engine itself: the canonical link, the og:url meta (whose
        // content the tree keeps as href), forms by their action, and base.
        const bool names_page = (element.tag == "link" && lower(element.rel) == "canonical") ||
                                (element.tag == "meta" && lower(element.rel) == "og:url") ||
                                (element.tag == "form" || element.tag == "base");
        if (names_page && is_http(element.href))
            hosts.insert(host_of(element.href));
    }
    // Room for every link at once: growing the table between the many small allocations
    // of reading each address would have the allocator tidy them up again and again.
    links_.assign(tree.elements.size(), -1);
    facts_.reserve(static_cast<std::size_t>(std::count_if(tree.elements.begin(), tree.elements.end(),
                                                          [](const PageElement& e) { return e.tag == "a"; })));
    for (std::size_t i = 0; i < tree.elements.size(); ++i) {
        const PageElement& element = tree.elements[i];
        if (element.tag != "a" || (element.href.empty() && element.data_url.empty()))
            continue;
        LinkFacts facts;
        // A link whose href resolves to nothing readable falls back to its http(s) data-* address;
        // one with neither is skipped and its entry stays -1.
        facts.address = element.href.empty() ? std::string() : resolve(element.href);
        if (!is_http(facts.address))
            facts.address = element.data_url;
        if (!is_http(facts.address))
            continue;
        const QUrl url(qstring(facts.address));
        facts.host = utf8(url.host().toLower());
        facts.wrapped = wrapped_target(facts.address);
        const std::string path = path_of(url);
        // Wrapped links record, per wrapping host, the hosts they lead to; other links with a
        // query split it into token values and the remaining key=value pairs, keyed by host plus
        // path.
        if (facts.wrapped) {
            wrapped_sites[facts.host].insert(host_of(*facts.wrapped));
        } else if (url.hasQuery()) {
            std::string rest;
            for (const auto& [key, value] : QUrlQuery(url).queryItems()) {
                if (is_token(value)) {
                    tokens[path].insert(utf8(value));
                    facts.token = true;
                } else {
                    rest += utf8(key) + '=' + utf8(value) + '&';
                }
            }
            untokened[path].insert(rest);
        }
        links_[i] = static_cast<int>(facts_.size());
        facts_.push_back(std::move(facts));
    }
    // A host that wraps links to two or more different sites counts as the engine's redirect.
    for (const auto& [host, sites] : wrapped_sites)
        if (sites.size() >= 2)
            hosts.insert(host);
    // A redirect that hides its targets: links that differ by their tokens alone.
    for (const auto& [path, values] : tokens)
        if (values.size() >= 3 && untokened[path].size() == 1 && path.find('/') != std::string::npos)
            hosts.insert(path.substr(0, path.find('/')));
    // host_of gives the empty text for non-http addresses; it is kept out of hosts_ and, through
    // it, out of brands_.
    hosts.erase(std::string());
    hosts_.assign(hosts.begin(), hosts.end());
    for (const std::string& host : hosts_) {
        const std::string brand = brand_of(host);
        if (!brand.empty() && std::find(brands_.begin(), brands_.end(), brand) == brands_.end())
            brands_.push_back(brand);
    }
}

std::string EngineHosts::resolve(std::string_view href) const {
    std::string_view trimmed = href;
    while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\n' || trimmed.front() == '\t'))
        trimmed.remove_prefix(1);
    if (is_http(trimmed))
        return std::string(trimmed);
    if (trimmed.starts_with("//"))
        return "http:" + std::string(trimmed);
    const std::string scheme = lower(trimmed.substr(0, 11));
    // Script, mail and fragment links resolve to the empty text, which is_http rejects.
    if (scheme.starts_with("javascript:") || scheme.starts_with("mailto:") || scheme.starts_with("#"))
        return {};
    // A relative link stays on the engine: without the page's address it is read on a
    // stand-in host that nothing else names.
    const QUrl base(qstring(base_.empty() ? std::string_view("http://engine.invalid/") : std::string_view(base_)));
    return utf8(base.resolved(QUrl(qstring(trimmed), QUrl::TolerantMode)).toString(QUrl::FullyEncoded));
}

bool EngineHosts::is_engine_host(std::string_view host) const {
    // The empty host and resolve's placeholder host count as the engine's, so relative links stay
    // engine links.
    if (host.empty() || host == "engine.invalid")
        return true;
    if (std::find(hosts_.begin(), hosts_.end(), host) != hosts_.end())
        return true;
    // The engine's other hosts: maps.google.com, translate.google.de, images.search.yahoo.com.
    for (const std::string& brand : brands_) {
        std::size_t start = 0;
        // Every label but the last is compared with each brand: with brand "google",
        // maps.google.com matches on its second label, while "example.google" does not, its
        // "google" being the last.
        while (start < host.size()) {
            const std::size_t dot = host.find('.', start);
            if (dot == std::string_view::npos)
                break; // the top-level domain is no brand
            if (host.substr(start, dot - start) == brand)
                return true;
            start = dot + 1;
        }
    }
    return false;
}

LinkTarget EngineHosts::target_of(int element, const PageElement& a) const {
    LinkTarget target;
    // element must index the tree this object was built from, since links_ has one entry per
    // element of it.
    const int index = links_[static_cast<std::size_t>(element)];
    if (index < 0)
        return target;
    const LinkFacts& facts = facts_[static_cast<std::size_t>(index)];
    std::string address = facts.address;
    std::string host = facts.host;
    bool token = facts.token;
    // Unwrap the engine's redirects, a few levels at most.
    for (int level = 0; level < 3 && is_engine_host(host); ++level) {
        std::optional<std::string> inner = level == 0 ? facts.wrapped : wrapped_target(address);
        if (!inner && is_http(a.data_url) && !is_engine_host(host_of(a.data_url)))
            inner = a.data_url;
        if (!inner)
            break;
        address = std::move(*inner);
        host = host_of(address);
        // The token flag is recomputed from each new address's query, so only the last hop decides
        // opaque.
        token = false;
        for (const auto& [key, value] : QUrlQuery(QUrl(qstring(address))).queryItems())
            token = token || is_token(value);
    }
    target.address = address;
    target.host = host;
    if (is_engine_host(host)) {
        target.engine_own = true;
        // A link through the engine that carries a token, not a page of the engine.
        target.opaque = token;
    }
    return target;
}

} // namespace page_reader
