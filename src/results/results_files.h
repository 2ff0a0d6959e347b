#pragma once

// The numbered results files "搜索结果N.txt" that Save writes into the program's folder.

#include <set>
#include <string>
#include <string_view>

namespace results {

// "<program_dir>/搜索结果<number>.txt", a GBK path.
std::string results_file_path(std::string_view program_dir, long long number);

// The results files this process has written. Our own file of a number is replaced;
// a file of that name from elsewhere is left alone and the next free number taken,
// created exclusively so a file that appears meanwhile is never replaced.
class ResultsFiles {
public:
    struct Outcome {
        bool written = false;
        std::string path; // the file written, or the one that could not be
    };

    Outcome write(std::string_view program_dir, long long number, std::string_view bytes);

private:
    std::set<std::string> written_;
};

} // namespace results
