#pragma once

// The sites a run has met for each keyword on every engine it asks, so that a site is
// listed once per keyword, by whichever engine found it first. Shared by the engines'
// threads.

#include <map>
#include <mutex>
#include <string>
#include <unordered_set>

namespace harvest {

class KeywordSites {
public:
    // True when `site` had not been met for `keyword` before.
    bool first_meeting(const std::string& keyword, const std::string& site) {
        const std::lock_guard lock(mutex_);
        return sites_[keyword].insert(site).second;
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::unordered_set<std::string>> sites_; // byte for byte: letter case counts
};

} // namespace harvest
