/*
 * Gives the search host fixed at build time by the SITEHARVEST_SEARCH_HOST macro.
 */
#include "harvest/search_host.h"

namespace harvest {

std::string default_search_host() {
    return SITEHARVEST_SEARCH_HOST;
}

} // namespace harvest
