/*
 * Collects one suggestion service for each chosen engine that has a suggestion URL, in the chosen
 * order, using the configured address for its short name when one is listed.
 */
#include "app/services/suggestion_services.h"

namespace app {

std::vector<keywords::SuggestionService> suggestion_services(const std::vector<const engines::EngineProfile*>& chosen,
                                                             const AppConfig& config) {
    std::vector<keywords::SuggestionService> services;
    for (const engines::EngineProfile* engine : chosen) {
        if (!engine->suggestion_url)
            continue; // an engine the user added has no suggestion service
        const auto moved = config.suggest_services.find(engine->short_name);
        // Without an entry for the short name an empty address is passed.
        services.push_back(engine->suggestion_service(moved != config.suggest_services.end() ? moved->second : ""));
    }
    return services;
}

} // namespace app
