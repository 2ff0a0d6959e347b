/*
 * Picks, among a page's candidate links, those that form its organic results. Candidates are
 * grouped by shape_of, the tags and first class names of a link and its nearest ancestors. Each
 * group is scored on the distinct sites it reaches, how many of its links stand out, how many
 * carry a snippet and how long its titles are. Only groups passing one of three tests compete, and
 * the highest score wins. Its members then lose those under an ad-named class or id, or beside an
 * ad label in their block.
 */
#include "page_reader/result_groups.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>

namespace page_reader {

namespace {

// How many ancestors of a link make its shape.
constexpr int SHAPE_LEVELS = 3;
// Text beside a result's link that counts as its snippet (UTF-8 bytes).
constexpr std::size_t SNIPPET_BYTES = 40;

const PageElement& at(const PageTree& tree, int index) {
    return tree.elements[static_cast<std::size_t>(index)];
}

std::string_view first_word(std::string_view classes) {
    std::size_t start = classes.find_first_not_of(" \t\n");
    if (start == std::string_view::npos)
        return {};
    const std::size_t end = classes.find_first_of(" \t\n", start);
    return classes.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::string shape_of(const PageTree& tree, int element) {
    std::string shape;
    int node = element;
    // Takes the link plus at most SHAPE_LEVELS ancestors, stopping at body. An unclassed link in
    // h3 class "title r" in div class "g" gives "a./h3.title/div.g/…", so links of one result
    // layout share a shape whatever their depth.
    for (int level = 0; level <= SHAPE_LEVELS && node >= 0; ++level) {
        const PageElement& e = at(tree, node);
        if (e.tag == "body")
            break;
        shape += e.tag;
        shape += '.';
        shape += first_word(e.class_name);
        shape += '/';
        node = e.parent;
    }
    return shape;
}

bool is_emphasis(std::string_view tag) {
    return is_heading(tag) || tag == "b" || tag == "strong";
}

// The link stands out: in or around a heading or bold text.
bool is_prominent(const PageTree& tree, int link) {
    int node = at(tree, link).parent;
    // Looks at most three ancestors up and anywhere in the link's subtree, so both <h3><a> and
    // <a><h3> count.
    for (int level = 0; level < 3 && node >= 0; ++level, node = at(tree, node).parent)
        if (is_emphasis(at(tree, node).tag))
            return true;
    for (int i = link + 1; i < at(tree, link).end; ++i)
        if (is_emphasis(at(tree, i).tag))
            return true;
    return false;
}

std::size_t characters(std::string_view utf8) {
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Words of class and id names: "ads-ad" gives "ads" and "ad", "adBlock" gives "ad".
bool names_an_ad(std::string_view names) {
    static const std::set<std::string, std::less<>> ad_words = {
        "ad",     "ads",       "adv",   "advert",   "adverts", "advertisement", "sponsor", "sponsored",
        "tads",   "bads",      "promo", "promoted", "commercial", "spns",       "spnslist", "adsense"};
    std::string word;
    const auto flush = [&] {
        const bool hit = ad_words.contains(word);
        word.clear();
        return hit;
    };
    // Runs one step past the end with a space, so the last word is flushed too. An upper-case
    // letter ends the word before it and starts a new one in lower case.
    for (std::size_t i = 0; i <= names.size(); ++i) {
        const char c = i < names.size() ? names[i] : ' ';
        const bool upper = c >= 'A' && c <= 'Z';
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            word.push_back(c);
        } else if (upper) {
            if (!word.empty() && flush())
                return true;
            word.push_back(static_cast<char>(c + 32));
        } else if (flush()) {
            return true;
        }
    }
    return false;
}

bool is_word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A label that marks the block as paid for, standing as a word of its own.
bool has_ad_label(std::string_view text) {
    static constexpr std::string_view labels[] = {"广告", "推广", "商业推广", "Ad", "Ads", "Sponsored", "Anzeige",
                                                  "Annonce", "Anuncio", "Реклама", "광고", "スポンサー", "Patrocinado"};
    for (std::string_view label : labels) {
        // Every occurrence is tried, since an early one may sit inside a longer word ("Add") while
        // a later one stands alone. Boundaries check only ASCII letters and digits, so CJK labels
        // count even when run into CJK text; case matters.
        for (std::size_t at = text.find(label); at != std::string_view::npos; at = text.find(label, at + 1)) {
            const bool starts = at == 0 || !is_word_char(text[at - 1]);
            const std::size_t after = at + label.size();
            const bool ends = after >= text.size() || !is_word_char(text[after]);
            if (starts && ends)
                return true;
        }
    }
    return false;
}

// Which members have a text of their own after their link, before the next member's
// link: read in the page's text, so it holds however the blocks nest. The last one's
// text runs to the end of the block holding them all, up to the longest gap seen.
std::vector<bool> have_snippets(const PageTree& tree, const std::vector<Candidate>& candidates,
                                const std::vector<int>& members) {
    std::vector<bool> snippets(members.size(), false);
    std::size_t longest = 0;
    for (std::size_t k = 0; k + 1 < members.size(); ++k) {
        const PageElement& link = at(tree, candidates[static_cast<std::size_t>(members[k])].element);
        const PageElement& next = at(tree, candidates[static_cast<std::size_t>(members[k + 1])].element);
        // Bytes of page text between the end of this link's text and the start of the next link's.
        // With gaps 120, 25 and 90, the first and third members have snippets.
        const std::size_t gap = next.text_begin > link.text_end ? next.text_begin - link.text_end : 0;
        snippets[k] = gap >= SNIPPET_BYTES;
        longest = std::max(longest, gap);
    }
    if (!members.empty()) {
        const int last = candidates[static_cast<std::size_t>(members.back())].element;
        int container = at(tree, last).parent;
        // With several members, the container is the closest ancestor of the last link that also
        // holds the first. A lone member has no neighbour, so its container is at most its fourth
        // ancestor, never above the root.
        if (members.size() > 1)
            while (container >= 0 && !is_inside(tree, candidates[static_cast<std::size_t>(members.front())].element,
                                                container))
                container = at(tree, container).parent;
        else
            for (int level = 0; level < 3 && container >= 0 && at(tree, container).parent >= 0; ++level)
                container = at(tree, container).parent;
        if (container >= 0) {
            const std::size_t after = at(tree, container).text_end - at(tree, last).text_end;
            // The last member's text is capped at the longest gap seen. With gaps 120 and 90 and
            // 500 bytes of footer after it, min(500, 120) = 120 counts, but if no gap reached 40
            // the last cannot either.
            snippets.back() = std::min(after, members.size() > 1 ? longest : after) >= SNIPPET_BYTES;
        }
    }
    return snippets;
}

struct Group {
    std::vector<int> members; // indexes into the candidates
    double score = 0;
    bool convincing = false;
};

} // namespace

int record_of(const PageTree& tree, const std::vector<int>& members, int element) {
    int record = element;
    // Counts the members inside each ancestor by binary search over [parent, parent.end) in the
    // sorted indexes. The climb stops below the first ancestor holding a second member, or at
    // body.
    for (int parent = at(tree, record).parent; parent >= 0; parent = at(tree, parent).parent) {
        const auto first = std::lower_bound(members.begin(), members.end(), parent);
        const auto last = std::lower_bound(members.begin(), members.end(), at(tree, parent).end);
        if (last - first > 1 || at(tree, parent).tag == "body")
            break;
        record = parent;
    }
    return record;
}

std::vector<Candidate> result_group(const PageTree& tree, std::vector<Candidate> candidates) {
    std::map<std::string, Group> groups;
    // The map keeps groups in shape order; only a strictly higher score replaces best, so ties go
    // to the earlier shape. The pointer stays valid because map nodes never move.
    for (std::size_t i = 0; i < candidates.size(); ++i)
        groups[shape_of(tree, candidates[i].element)].members.push_back(static_cast<int>(i));

    const Group* best = nullptr;
    for (auto& [shape, group] : groups) {
        std::vector<int> elements;
        for (int member : group.members)
            elements.push_back(candidates[static_cast<std::size_t>(member)].element);
        std::set<std::string> sites, addresses;
        double prominent = 0, with_snippet = 0, title_chars = 0;
        const std::vector<bool> snippets = have_snippets(tree, candidates, group.members);
        for (std::size_t k = 0; k < group.members.size(); ++k) {
            const Candidate& candidate = candidates[static_cast<std::size_t>(group.members[k])];
            sites.insert(candidate.target.host);
            addresses.insert(candidate.target.address);
            if (is_prominent(tree, candidate.element))
                prominent += 1;
            if (snippets[k])
                with_snippet += 1;
            title_chars += static_cast<double>(characters(candidate.title));
        }
        const double n = static_cast<double>(group.members.size());
        const double heading = prominent / n, snippet = with_snippet / n, title = title_chars / n;
        const double title_factor = title < 4 ? 0.1 : title < 10 ? 0.4 : title <= 200 ? 1.0 : 0.5;
        // Distinct sites weigh most; distinct pages of one site count a little (a page of
        // one site's results).
        const double spread =
            static_cast<double>(sites.size()) + 0.25 * static_cast<double>(addresses.size() - sites.size());
        // Ten results on ten sites, all prominent, eight with snippets, titles averaging 45
        // characters: 10 × 1.5 × 1.1 × 1.0 = 16.5. Six footer links to six sites, none prominent,
        // no snippets, 7-character titles: 6 × 0.5 × 0.3 × 0.4 = 0.36.
        group.score = spread * (0.5 + heading) * (0.3 + snippet) * title_factor;
        // Three ways to convince: several sites with snippets on at least 30%; several addresses,
        // half prominent and half with snippets; or a lone prominent link with a snippet. All need
        // titles averaging six characters, and a group failing all three never competes.
        group.convincing = (sites.size() >= 2 && snippet >= 0.3 && title >= 6) ||
                           (addresses.size() >= 2 && heading >= 0.5 && snippet >= 0.5 && title >= 6) ||
                           (group.members.size() == 1 && heading == 1 && snippet == 1 && title >= 6);
        if (group.convincing && (!best || group.score > best->score))
            best = &group;
    }
    if (!best)
        return {};

    std::vector<int> elements;
    for (int member : best->members)
        elements.push_back(candidates[static_cast<std::size_t>(member)].element);
    std::vector<Candidate> results;
    for (int member : best->members) {
        Candidate& candidate = candidates[static_cast<std::size_t>(member)];
        // Records are found against the whole group, ads included, so each block stops below any
        // ancestor holding a neighbouring member.
        const int record = record_of(tree, elements, candidate.element);
        bool ad = false;
        // The link and every ancestor up to the root are checked by class and by id, so one marked
        // wrapper excludes every link within it.
        for (int node = candidate.element; node >= 0 && !ad; node = at(tree, node).parent)
            ad = names_an_ad(at(tree, node).class_name) || names_an_ad(at(tree, node).id);
        if (!ad) {
            // The label stands in the block, outside the title.
            std::string_view text = element_text(tree, at(tree, record));
            const std::size_t title_at = text.find(candidate.title);
            if (title_at != std::string_view::npos)
                ad = has_ad_label(text.substr(0, title_at)) ||
                     has_ad_label(text.substr(title_at + candidate.title.size(), 64));
            else
                ad = has_ad_label(text.substr(0, 64));
        }
        if (!ad)
            results.push_back(std::move(candidate));
    }
    return results;
}

} // namespace page_reader
