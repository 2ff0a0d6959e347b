#pragma once

// The engines the tool can harvest, the default engine first.

#include <string_view>
#include <vector>

#include "engines/engine_profile.h"

namespace engines {

const EngineProfile& baidu_engine();
const EngineProfile& sogou_engine();
const EngineProfile& so360_engine();
const EngineProfile& shenma_engine();
const EngineProfile& bing_engine();

// Every engine, in the order the window lists them; the default engine first, the
// engines the user added last.
const std::vector<const EngineProfile*>& all_engines();

// The engines built into the program.
const std::vector<const EngineProfile*>& built_in_engines();

// Adds an engine after the others, for the rest of the program's life. Called at start,
// before any run.
void add_engine(const EngineProfile* engine);

// The engine of a short ASCII name or a Chinese name (UTF-8), letter case ignored;
// nullptr for none.
const EngineProfile* find_engine(std::string_view name);

} // namespace engines
