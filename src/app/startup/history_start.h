#pragma once

// The history across runs, opened for the window at start. A damaged file is moved
// aside, after telling the user, and a new one begun; a history of a newer program, or
// one that cannot be opened, leaves the window without one, said once in 标签1 and the
// report's tooltip.

namespace app {

class MainWindow;

void start_history(MainWindow& window);

} // namespace app
