#pragma once

class QWidget;

namespace app {

// Shows the usage-notes window modally; returns when the user closes it.
void show_notes_window(QWidget* parent);

} // namespace app
