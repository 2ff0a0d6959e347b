#pragma once

// Keeps a window from taking input while it is shown and paints: mouse, keys, wheel,
// context menus and drops meant for the window or any of its controls are eaten until
// the hold ends. Closing the window still works. Dialogs of their own (top-level
// windows) are not held.

#include <QObject>

class QWidget;

namespace app {

class InputHold : public QObject {
public:
    // Holds `window`'s input from now until this object goes.
    explicit InputHold(QWidget& window);
    ~InputHold() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
};

} // namespace app
