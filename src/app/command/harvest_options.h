#pragma once

// The options of `siteharvest harvest`, read from its arguments. Texts are UTF-8, as the
// terminal gives them.

#include <optional>
#include <string>
#include <vector>

#include "engines/engine_profile.h"

namespace app::command {

enum class OutputFormat { txt, csv, xlsx, json_lines };

struct HarvestOptions {
    std::string input;         // the keyword file (UTF-8 name)
    bool main_keywords = true; // --keywords: expanded first; --long-tail: harvested as they stand
    bool more = false;         // --more: 继续扩展 on the long-tail keywords
    bool letters = false;      // --letters: 字母扩展 on the main keywords
    int pages = 10;
    std::vector<const engines::EngineProfile*> engines{}; // never empty
    bool only_new = false;
    std::string out; // UTF-8 name
    OutputFormat format = OutputFormat::txt;
    std::string log{}; // UTF-8 name; empty: none
    bool check = false; // --check: every harvested site checked before the output is written
    bool help = false;
};

// The options, or nothing with `error` saying what is wrong (UTF-8, Chinese). The
// arguments are those after "harvest".
std::optional<HarvestOptions> read_harvest_options(const std::vector<std::string>& arguments, std::string& error);

// The format an output file's extension names: .txt, .csv, .xlsx or .jsonl.
std::optional<OutputFormat> output_format_of(const std::string& name);

// The usage text of `siteharvest harvest --help` (UTF-8).
std::string harvest_usage();

// Every engine as "baidu（百度，默认）、sogou（搜狗）…", the engines the user added among them.
std::string engine_names();

} // namespace app::command
