/*
 * Tells whether the caller is on the application's thread and, only there, dispatches the pending
 * events.
 */
#include "platform/event_loop.h"

#include <QCoreApplication>
#include <QThread>

namespace platform {

bool on_ui_thread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

void pump_events() {
    if (on_ui_thread())
        QCoreApplication::processEvents();
}

} // namespace platform
