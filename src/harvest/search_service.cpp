#include "harvest/search_service.h"

namespace harvest {

std::string default_search_service() {
    // Its requests have always gone out as plain http.
    return "http://" SITEHARVEST_SEARCH_HOST;
}

} // namespace harvest
