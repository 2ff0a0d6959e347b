#include "app/startup/app_config.h"

#include "app/startup/app_identity.h"
#include "harvest/search_host.h"
#include "keywords/expand_keywords.h"
#include "platform/program_folder.h"
#include "update/check_version.h"

namespace app {

AppConfig default_app_config() {
    AppConfig config;
    config.run.search_host = harvest::default_search_host();
    config.suggest_host = keywords::default_suggest_host();
    config.version_url = update::default_version_url();
    config.home_url = SITEHARVEST_HOME_URL;
    config.subscribe_url = SITEHARVEST_SUBSCRIBE_URL;
    const platform::ProgramFolder folder = platform::program_folder(application_id());
    config.run.program_dir = folder.path;
    config.program_dir_usable = folder.usable;
    return config;
}

} // namespace app
