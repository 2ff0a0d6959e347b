#pragma once

// The suggestion services of the engines chosen in 引擎, where the window's configuration
// says they are.

#include <vector>

#include "app/startup/app_config.h"
#include "engines/engine_profile.h"
#include "keywords/expand_keywords.h"

namespace app {

std::vector<keywords::SuggestionService> suggestion_services(const std::vector<const engines::EngineProfile*>& chosen,
                                                             const AppConfig& config);

} // namespace app
