/*
 * Fills an AppConfig with the build's addresses and the program folder picked for the application
 * id, recording whether that folder is usable.
 */
#include "app/startup/app_config.h"

#include "app/startup/app_identity.h"
#include "platform/program_folder.h"
#include "update/check_version.h"

namespace app {

AppConfig default_app_config() {
    AppConfig config;
    config.version_url = update::default_version_url();
    config.home_url = SITEHARVEST_HOME_URL;
    config.subscribe_url = SITEHARVEST_SUBSCRIBE_URL;
    const platform::ProgramFolder folder = platform::program_folder(application_id());
    config.run.program_dir = folder.path;
    // The path is kept even when unusable; the flag alone tells callers that files cannot be
    // written there.
    config.program_dir_usable = folder.usable;
    return config;
}

} // namespace app
