#pragma once

// Qt's own texts (the standard buttons of message boxes: 是, 否, 取消, 确定) in Chinese,
// whatever the system's locale, to match the window.

class QTranslator;

namespace app {

// Loads Qt's zh_CN translations from Qt's translations folder and installs them in the
// application. Returns the installed translator (owned by the application), or nullptr
// when the file is missing: Qt's English texts stay.
QTranslator* install_qt_translations();

} // namespace app
