/*
 * Gets this process's id from Qt's static applicationPid call.
 */
#include "support/process_id.h"

#include <QCoreApplication>

namespace test_support {

long long process_id() {
    return QCoreApplication::applicationPid();
}

} // namespace test_support
