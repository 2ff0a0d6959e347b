#pragma once

// The exit codes of the program's commands, the same for every command.

namespace app {

inline constexpr int EXIT_DONE = 0;
inline constexpr int EXIT_USAGE = 2;   // bad usage or input: nothing written
inline constexpr int EXIT_OUTPUT = 3;  // the output (or the log) cannot be written
inline constexpr int EXIT_BLOCKED = 4; // every engine kept asking for verification
inline constexpr int EXIT_STOPPED = 130;

} // namespace app
