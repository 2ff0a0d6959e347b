#pragma once

// Closing the main window while the result list holds rows asks first.

namespace app {

class MainWindow;

// Asks "还有N个网址没有保存，是否保存？" when the list has rows. Yes saves as the Save
// button does and allows closing only when the file was written; No empties the list
// (the user discards the rows, so the journal lets go of them too); Cancel keeps the
// window. An empty list closes at once. True when the window may close.
bool ask_before_close(MainWindow& window);

} // namespace app
