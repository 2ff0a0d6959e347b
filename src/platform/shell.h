#pragma once

// The desktop's "open" for web addresses. The one platform file that needs Qt Gui: it
// is a library of its own (siteharvest_platform_shell) that only the app links.

#include <string>

namespace platform {

// Opens a web address (GBK text) in the user's default browser; failures are ignored.
void open_with_shell(const std::string& target);

} // namespace platform
