/*
 * Decides which rows to keep by walking them in order and testing each address against the rows
 * already kept. An exact repeat is caught by a hash set of the kept addresses, and anything else
 * is left to SeenUrls.
 */
#include "results/deduplicate.h"

#include <string_view>
#include <unordered_set>

#include "results/seen_urls.h"

namespace results {

std::vector<bool> rows_to_keep(const std::vector<ResultRow>& rows) {
    std::vector<bool> keep(rows.size());
    if (rows.empty())
        return keep;
    // SeenUrls is sized once, before any address goes in: the total address length plus one byte
    // per row.
    std::size_t address_bytes = 0;
    for (const ResultRow& row : rows)
        address_bytes += row.site_url.size() + 1;
    SeenUrls seen(address_bytes);
    // Most repeats are whole addresses: a hash lookup answers those without the index.
    std::unordered_set<std::string_view> kept;
    kept.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string& address = rows[i].site_url;
        const bool repeated = kept.contains(address) || seen.occurs(address);
        if (!repeated) {
            seen.add(address);
            kept.insert(address);
        }
        keep[i] = !repeated;
    }
    return keep;
}

} // namespace results
