#include "platform/qt_regex.h"

namespace platform {

void keep_qt_regex_off_jit() {}

} // namespace platform
