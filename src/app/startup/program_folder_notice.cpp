/*
 * Shows one information box, naming the folder after the message, only when the configuration
 * marks the program folder unusable.
 */
#include "app/startup/program_folder_notice.h"

#include "app/result_list/tool_texts.h"
#include "app/window/gbk_qstring.h"
#include "app/window/message_box.h"

namespace app {

void warn_if_program_folder_unusable(const AppConfig& config, QWidget* parent) {
    if (config.program_dir_usable)
        return;
    show_information(parent, gbk_to_qstring(tool_texts::information_caption()),
                     gbk_to_qstring(tool_texts::program_folder_unusable() + config.run.program_dir));
}

} // namespace app
