#pragma once

#include <string>

namespace harvest {

// Where Baidu's mobile result pages are, as the build names it: "http://host[:port]".
std::string default_search_service();

} // namespace harvest
