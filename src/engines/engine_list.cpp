/*
 * Keeps one list of engine-profile pointers that starts as the five built-in engines and grows
 * through add_engine; all_engines and find_engine read that same list.
 */
#include "engines/engine_list.h"

#include "text/gbk.h"

namespace engines {

namespace {

std::vector<const EngineProfile*>& engine_list() {
    // Copied from the built-in list on first use, so built-ins always come first and added engines
    // come after them.
    static std::vector<const EngineProfile*> engines = built_in_engines();
    return engines;
}

} // namespace

const std::vector<const EngineProfile*>& built_in_engines() {
    static const std::vector<const EngineProfile*> engines = {&baidu_engine(), &sogou_engine(), &so360_engine(),
                                                              &shenma_engine(), &bing_engine()};
    return engines;
}

const std::vector<const EngineProfile*>& all_engines() {
    return engine_list();
}

void add_engine(const EngineProfile* engine) {
    engine_list().push_back(engine);
}

const EngineProfile* find_engine(std::string_view name) {
    // The first match in list order wins, so a built-in engine shadows any later engine with the
    // same name.
    for (const EngineProfile* engine : all_engines())
        if (text::equals_ignore_case(name, engine->short_name) || name == engine->name_utf8)
            return engine;
    return nullptr;
}

} // namespace engines
