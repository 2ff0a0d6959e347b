#pragma once

// What a run remembers beyond itself: the sites earlier runs found. The harvester asks
// it before listing a site and tells it of every row it lists. Called from the run's
// threads; null where the program keeps no history.

#include <string>

#include "results/result_row.h"

namespace harvest {

class SiteMemory {
public:
    virtual ~SiteMemory() = default;
    // True when the site is to be left out as one an earlier run found (only-new on).
    virtual bool found_earlier(const std::string& site) = 0;
    virtual void row_listed(const results::ResultRow& row) = 0;
};

} // namespace harvest
