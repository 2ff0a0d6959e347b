#include "platform/console.h"

namespace platform {

void attach_console_output() {}

} // namespace platform
