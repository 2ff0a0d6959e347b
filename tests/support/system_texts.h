#pragma once

// What the system says of a failure, where tests compare a message with it; one
// implementation per system (system_texts_posix.cpp, system_texts_win.cpp).

namespace test_support {

// strerror's text for a path that runs through a regular file as if it were a folder:
// Linux says it is not a folder, Windows only that the path is not there.
const char* path_through_a_file_text();

} // namespace test_support
