#pragma once

// Closing the main window while the result list holds rows asks first.

#include <functional>

namespace app {

class MainWindow;

// Asks "还有N个网址没有保存，是否保存？" when the list has rows and carries the answer out
// as the window's close decision says: Yes saves as the Save button does, No discards
// the rows, Cancel keeps the window. Returns at once; `decided(true)` once the window may
// close (its runs have then been ended), false when it stays. Without rows it decides
// before returning.
void ask_before_close(MainWindow& window, std::function<void(bool may_close)> decided);

} // namespace app
