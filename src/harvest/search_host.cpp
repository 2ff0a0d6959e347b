#include "harvest/harvest_keyword.h"

namespace harvest {

std::string default_search_host() {
    return SITEHARVEST_SEARCH_HOST;
}

} // namespace harvest
