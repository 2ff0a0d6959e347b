/*
 * Holds a window's input with an application-wide event filter that is installed when the object
 * is made and removed when it goes. The filter drops the listed input events only when they are
 * meant for the window or for a widget under it in the same window.
 */
#include "app/window/input_hold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace app {

namespace {

// Close, paint and show events are not in this list, so they still reach the window.
bool is_input(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

InputHold::InputHold(QWidget& window) : window_(window) {
    QCoreApplication::instance()->installEventFilter(this);
}

InputHold::~InputHold() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool InputHold::eventFilter(QObject* watched, QEvent* event) {
    if (is_input(event->type()) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // isAncestorOf is false across windows, so a top-level dialog's controls still get their
        // input. Returning true drops the event.
        if (widget == &window_ || window_.isAncestorOf(widget))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace app
