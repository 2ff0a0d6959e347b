#pragma once

// Every command line of the program is read by Qt's QCommandLineParser; this says its
// failures in the program's own words (UTF-8, Chinese) rather than in Qt's English.

#include <string>
#include <vector>

class QCommandLineParser;

namespace app::command {

// Parses `arguments` (those after `program`, the command's name as it is shown) with the
// options `parser` was given. False with `error` saying what is wrong: an unknown option,
// an option without its value, or an argument left over (unless `positional` allows them).
bool parse_options(QCommandLineParser& parser, const std::string& program, const std::vector<std::string>& arguments,
                   std::string& error, bool positional = false);

} // namespace app::command
