/*
 * Reads a result page into its results. The page is parsed into a flat tree, and each link with a
 * target and a non-empty title becomes a candidate, gathered in document order. result_group keeps
 * the group that reads as the page's results. Each kept link whose target is hidden then takes the
 * address its block shows as text instead.
 */
#include "page_reader/read_results.h"

#include <algorithm>
#include <optional>

#include "page_reader/link_targets.h"
#include "page_reader/page_text.h"
#include "page_reader/page_tree.h"
#include "page_reader/result_groups.h"

namespace page_reader {

namespace {

// The link's title: the heading inside it when it holds one (a link around a heading
// and the address shown under it), else all its text.
std::string title_of(const PageTree& tree, int link) {
    const PageElement& a = tree.elements[static_cast<std::size_t>(link)];
    // Scans the link's subtree in document order, indexes link+1 up to its end, so the first
    // heading met is the one taken.
    for (int i = link + 1; i < a.end; ++i)
        if (is_heading(tree.elements[static_cast<std::size_t>(i)].tag))
            return std::string(element_text(tree, tree.elements[static_cast<std::size_t>(i)]));
    return std::string(element_text(tree, a));
}

bool is_host_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           (static_cast<unsigned char>(c) >= 0x80);
}

// The address a block shows as text ("www.example.com/path › more", "https://example.com - 2024-5-1").
std::optional<std::string> shown_address(std::string_view text) {
    // Tries each space-separated word in turn and returns the first that looks like an address;
    // repeated spaces give empty words, which fail the length test.
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = text.find(' ', i);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view word = text.substr(i, end - i);
        i = end + 1;
        std::string_view host = word;
        if (host.starts_with("http://"))
            host.remove_prefix(7);
        else if (host.starts_with("https://"))
            host.remove_prefix(8);
        // Only the host part is tested: the word is cut where a path or breadcrumb sign begins,
        // but the whole word, path included, is what gets returned.
        host = host.substr(0, host.find_first_of("/›»"));
        const std::size_t dot = host.rfind('.');
        if (host.size() < 4 || dot == std::string_view::npos || dot == 0 || dot + 2 > host.size())
            continue;
        if (!std::all_of(host.begin(), host.end(), is_host_char))
            continue;
        // The last label must be all lower-case (non-ASCII allowed) or all upper-case letters,
        // which rejects numbers such as "v1.2".
        const std::string_view top = host.substr(dot + 1);
        if (!std::all_of(top.begin(), top.end(), [](char c) { return (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80; }) &&
            !std::all_of(top.begin(), top.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
            continue;
        std::string address(word);
        if (!address.starts_with("http://") && !address.starts_with("https://"))
            address = "http://" + address;
        return address;
    }
    return std::nullopt;
}

} // namespace

PageReading read_results(std::string_view page_bytes, std::string_view page_address) {
    return read_results_text(page_text_utf8(page_bytes), page_address);
}

PageReading read_results_text(std::string_view utf8_text, std::string_view page_address) {
    const PageTree tree = parse_page(utf8_text);
    const EngineHosts engine(tree, page_address);
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < tree.elements.size(); ++i) {
        const PageElement& element = tree.elements[i];
        if (element.tag != "a" || (element.href.empty() && element.data_url.empty()))
            continue;
        LinkTarget target = engine.target_of(static_cast<int>(i), element);
        // Links back to the engine are dropped unless their target is hidden; such a link may
        // still stand for a result whose block shows its real address.
        if (target.address.empty() || (target.engine_own && !target.opaque))
            continue;
        std::string title = title_of(tree, static_cast<int>(i));
        if (title.empty())
            continue;
        // Candidates go in with rising element index, so the group returned and the elements list
        // built from it stay sorted as record_of requires.
        candidates.push_back({.element = static_cast<int>(i), .target = std::move(target), .title = std::move(title)});
    }
    std::vector<Candidate> group = result_group(tree, std::move(candidates));
    std::vector<int> elements;
    for (const Candidate& candidate : group)
        elements.push_back(candidate.element);
    PageReading reading;
    for (Candidate& candidate : group) {
        if (candidate.target.opaque) {
            // The block shows where its hidden link goes.
            const int record = record_of(tree, elements, candidate.element);
            std::string_view text = element_text(tree, tree.elements[static_cast<std::size_t>(record)]);
            // The shown address is looked for after the title, so a title that itself looks like
            // an address is not taken; without the title, the whole block text is searched.
            const std::size_t title_at = text.find(candidate.title);
            if (title_at != std::string_view::npos)
                text.remove_prefix(title_at + candidate.title.size());
            const std::optional<std::string> shown = shown_address(text);
            if (!shown || engine.is_engine_host(host_of(*shown))) {
                ++reading.hidden_targets;
                continue;
            }
            candidate.target.address = *shown;
            candidate.target.host = host_of(*shown);
        }
        reading.results.push_back({.address = std::move(candidate.target.address),
                                   .host = std::move(candidate.target.host),
                                   .title = std::move(candidate.title)});
    }
    return reading;
}

} // namespace page_reader
