#include "app/app_config.h"

#include "harvest/harvest_keyword.h"
#include "platform/file_io.h"

namespace app {

AppConfig default_app_config() {
    AppConfig config;
    config.search_host = harvest::default_search_host();
    config.home_url = SITEHARVEST_HOME_URL;
    config.subscribe_url = SITEHARVEST_SUBSCRIBE_URL;
    config.program_dir = platform::program_directory();
    return config;
}

} // namespace app
