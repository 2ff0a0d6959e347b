#pragma once

// The harvester of one long-tail keyword: its result pages requested one after another,
// their entries filtered and listed.

#include <memory>
#include <mutex>
#include <stop_token>
#include <string>

#include "harvest/entry_rules.h"
#include "harvest/keyword_sites.h"
#include "harvest/page_source.h"
#include "harvest/result_list.h"
#include "harvest/run_context.h"
#include "harvest/run_state.h"
#include "harvest/site_memory.h"

namespace harvest {

class RunPace;
class RunTally;

// What one harvesting worker shares with its run.
struct HarvestRun {
    const SharedRunState& run_state;
    std::mutex& result_lock; // held for a whole keyword
    ResultList& results;
    RunContext context = {};
    RunTally* tally = nullptr;                        // the run's page counts; null: the keyword's own
    std::shared_ptr<const UserRules> user_rules = {}; // the rules file's, read when Search was pressed
    std::stop_token stop = {};                        // the run ends for good: no further request, row or wait
    RunPace* pace = nullptr;                          // the run's waits between requests; null: the keyword's own
    // The engine asked: how, where ("scheme://host[:port]") and the name its rows carry
    // (GBK; empty for the default engine, whose rows have never named one).
    const PageSource& source;
    std::string service = {};
    std::string engine = {};
    KeywordSites* sites = nullptr; // shared with the run's other engines; null: the keyword's own
    SiteMemory* memory = nullptr;  // the history across runs; null: none
};

// Harvests the result pages of one long-tail keyword (GBK) into the result list. Before
// it returns it has left `result_lock`.
void harvest_keyword(const std::string& keyword, int page_count, const HarvestRun& run);

} // namespace harvest
