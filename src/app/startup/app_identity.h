#pragma once

// Who the program is to the desktop: its name, version, application id (the file name of
// its desktop entry and the name of its icon) and the icon its windows show.

namespace app {

// The reverse-DNS application id, as the desktop entry, the icon and the metainfo use it.
const char* application_id();
// The version of the build, "1.0".
const char* application_version();

// Sets the name, version, desktop file name and window icon of the running application.
// The name decides the data folder, so this runs before the program folder is chosen.
void set_application_identity();

// The name and version alone, for a run without a window (no icon: that needs Qt Gui).
void set_application_name();

} // namespace app
