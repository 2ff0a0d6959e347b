/*
 * Writes numbered results files. A path this object has written before is overwritten; any other
 * path is only created as a new file. When creation fails because a file of that name exists, the
 * number goes up by one. written_ remembers each path written, so a later write of the same number
 * replaces its own file.
 */
#include "results/results_files.h"

#include "platform/file_io.h"
#include "platform/paths.h"
#include "results/program_files.h"

namespace results {

std::string results_file_path(std::string_view program_dir, long long number) {
    return platform::program_file(program_dir, program_files::results_stem() + std::to_string(number) +
                                                   program_files::results_suffix());
}

ResultsFiles::Outcome ResultsFiles::write(std::string_view program_dir, long long number, std::string_view bytes) {
    Outcome outcome{false, results_file_path(program_dir, number)};
    for (;;) {
        if (written_.contains(outcome.path)) {
            outcome.written = platform::write_file(outcome.path, bytes);
            break;
        }
        if (platform::write_new_file(outcome.path, bytes)) {
            outcome.written = true;
            break;
        }
        if (!platform::file_exists(outcome.path))
            break; // cannot be created at all: a real failure, not a taken number
        // For example, if number 3's file was not written by this object, 4 is tried next, then 5,
        // until one is created.
        outcome.path = results_file_path(program_dir, ++number);
    }
    if (outcome.written)
        written_.insert(outcome.path);
    return outcome;
}

} // namespace results
