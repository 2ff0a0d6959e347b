#pragma once

#include <string>

namespace platform {

// Opens a web address (GBK text) in the user's default browser; failures are ignored.
void open_with_shell(const std::string& target);

// Gives unused heap memory back to the system.
void trim_working_set();

} // namespace platform
