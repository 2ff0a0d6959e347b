#pragma once

// The default engine's page source, as its profile gives it, for the harvester's tests.

#include <string>
#include <string_view>

#include "engines/engine_list.h"
#include "harvest/page_source.h"

namespace harvest_test {

inline const harvest::PageSource& baidu_source() {
    static const harvest::PageSource source = engines::baidu_engine().page_source();
    return source;
}

// The service a loopback server at "host:port" stands for.
inline std::string service_at(std::string_view host_port) {
    return "http://" + std::string(host_port);
}

} // namespace harvest_test
