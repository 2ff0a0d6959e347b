#pragma once

// Closing the main window while the result list holds rows asks first.

namespace app {

class MainWindow;

// Asks "还有N个网址没有保存，是否保存？" when the list has rows and carries the answer out
// as the window's close decision says: Yes saves as the Save button does, No discards
// the rows, Cancel keeps the window. True when the window may close; its runs have then
// been ended.
bool ask_before_close(MainWindow& window);

} // namespace app
