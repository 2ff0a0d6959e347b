#pragma once

#include <string>

namespace harvest {

// The mobile web-search host the tool was built for ("host" or "host:port").
std::string default_search_host();

} // namespace harvest
