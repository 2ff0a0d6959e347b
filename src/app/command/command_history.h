#pragma once

// The program folder's history as a command opens it: a damaged file set aside and a new
// one made, a newer one left alone; what happened told in a line.

#include <functional>
#include <memory>
#include <string>

#include "history/site_history.h"

namespace app::command {

// Null when the history cannot be used; `say` gets the reason (UTF-8).
std::shared_ptr<history::SiteHistory> open_command_history(const std::string& gbk_folder,
                                                           const std::function<void(const std::string&)>& say);

} // namespace app::command
