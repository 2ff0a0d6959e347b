/*
 * Keeps its own maximum and position and copies them onto QProgressBar through show_state after
 * every change.
 */
#include "app/window/progress_bar.h"

#include <algorithm>

namespace app {

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
    show_state();
}

void ProgressBar::set_maximum(int maximum) {
    maximum_ = std::max(maximum, 0);
    position_ = std::clamp(position_, 0, maximum_);
    show_state();
}

void ProgressBar::set_position(int position) {
    position_ = std::clamp(position, 0, maximum_);
    show_state();
}

void ProgressBar::show_state() {
    if (maximum_ == 0) {
        // A range of 0..0 would show Qt's busy indicator; 0..1 at value 0 shows an empty bar.
        setRange(0, 1);
        setValue(0);
    } else {
        setRange(0, maximum_);
        setValue(position_);
    }
}

} // namespace app
