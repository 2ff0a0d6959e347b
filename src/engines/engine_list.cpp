#include "engines/engine_list.h"

#include "text/gbk.h"

namespace engines {

const std::vector<const EngineProfile*>& all_engines() {
    static const std::vector<const EngineProfile*> engines = {&baidu_engine(), &sogou_engine(), &so360_engine(),
                                                              &shenma_engine(), &bing_engine()};
    return engines;
}

const EngineProfile* find_engine(std::string_view name) {
    for (const EngineProfile* engine : all_engines())
        if (text::equals_ignore_case(name, engine->short_name) || name == engine->name_utf8)
            return engine;
    return nullptr;
}

} // namespace engines
