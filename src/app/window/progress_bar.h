#pragma once

// 进度条1: a progress bar with a maximum and a position as the Windows control keeps
// them. A maximum of 0 shows an empty bar (Qt alone would show a busy animation), and
// the position always stays within 0..maximum.

#include <QProgressBar>

namespace app {

class ProgressBar : public QProgressBar {
public:
    explicit ProgressBar(QWidget* parent = nullptr);

    void set_maximum(int maximum); // a negative maximum counts as 0
    int maximum_value() const { return maximum_; }
    void set_position(int position);
    int position() const { return position_; }

private:
    void show_state();

    int maximum_ = 0;
    int position_ = 0;
};

} // namespace app
