/*
 * Builds the settings the program starts with: the search, suggest and version hosts come from
 * their own modules' defaults, the home and subscribe addresses are fixed when the program is
 * built, and program_dir is the folder the program runs from.
 */
#include "app/app_config.h"

#include "harvest/harvest_keyword.h"
#include "keywords/expand_keywords.h"
#include "platform/file_io.h"
#include "update/check_version.h"

namespace app {

AppConfig default_app_config() {
    AppConfig config;
    config.search_host = harvest::default_search_host();
    config.suggest_host = keywords::default_suggest_host();
    config.version_url = update::default_version_url();
    config.home_url = SITEHARVEST_HOME_URL;
    config.subscribe_url = SITEHARVEST_SUBSCRIBE_URL;
    config.program_dir = platform::program_directory();
    return config;
}

} // namespace app
