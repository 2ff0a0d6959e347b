#pragma once

// The engines the user added in the program folder, read before the window lists the
// engines; the lines that name no usable engine are told once, with their numbers.

#include <string>
#include <vector>

#include <QWidget>

namespace app {

// Adds the file's engines to the engine list; returns the lines' problems as one text
// (UTF-8, a line each), empty when there are none.
std::string add_custom_engines(const std::string& program_dir);

// Tells the problems, when there are any.
void tell_custom_engine_problems(const std::string& problems, QWidget* parent);

} // namespace app
