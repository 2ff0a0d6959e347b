/*
 * Sets Qt's JIT switch off in the environment once, however many threads call.
 */
#include "platform/qt_regex.h"

#include <QByteArray>
#include <QtGlobal>

#include <mutex>

namespace platform {

void keep_qt_regex_off_jit() {
    static std::once_flag once;
    std::call_once(once, [] { qputenv("QT_ENABLE_REGEXP_JIT", QByteArrayLiteral("0")); });
}

} // namespace platform
