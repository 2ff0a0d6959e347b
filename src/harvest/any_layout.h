#pragma once

// A result page read by the reader that knows no engine's layout, as the harvester lists
// its entries: the engines the user adds are read so, and so is any engine's page whose
// own layout and the user's rules found nothing.

#include <string_view>

#include "harvest/entry_rules.h"

namespace harvest {

// The entries of a page (GBK text) fetched from `page_address`.
FoundEntries any_layout_entries(std::string_view page_text, std::string_view page_address);

} // namespace harvest
