/*
 * Marks which rows to keep in a deduplication. Both functions key each row by its site_url through
 * DomainKeys and keep the first row of each key, in row order.
 */
#include "results/site_deduplicate.h"

#include <string>
#include <unordered_set>

namespace results {

namespace {

template <typename Key> std::vector<bool> first_of_each(const std::vector<ResultRow>& rows, Key key) {
    std::vector<bool> keep(rows.size());
    std::unordered_set<std::string> seen;
    seen.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        keep[i] = seen.insert(key(rows[i].site_url)).second;
    return keep;
}

} // namespace

std::vector<bool> rows_to_keep_by_site(const std::vector<ResultRow>& rows, const DomainKeys& keys) {
    return first_of_each(rows, [&](const std::string& address) { return keys.site_key(address); });
}

std::vector<bool> rows_to_keep_by_domain(const std::vector<ResultRow>& rows, const DomainKeys& keys) {
    std::string buffer;
    return first_of_each(rows,
                         [&](const std::string& address) { return std::string(keys.domain_key(address, buffer)); });
}

} // namespace results
