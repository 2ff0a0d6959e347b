#pragma once

// Tells the user at start when the folder for the exclusion and result files could not
// be had; the tool runs on without it.

#include "app/startup/app_config.h"

class QWidget;

namespace app {

// Shows an information box naming the folder when config.program_dir_usable is false.
void warn_if_program_folder_unusable(const AppConfig& config, QWidget* parent);

} // namespace app
