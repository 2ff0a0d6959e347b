#include "harvest/exclusion_list.h"

#include "platform/file_io.h"
#include "platform/paths.h"
#include "results/program_files.h"
#include "text/gbk.h"
#include "text/text_file.h"

namespace harvest {

std::vector<std::string> exclusion_lines(std::string_view file_bytes) {
    return text::split(text::with_crlf_line_ends(text::text_file_to_gbk(file_bytes)), "\r\n");
}

std::vector<std::string> read_exclusion_lines(std::string_view program_dir) {
    const auto bytes = platform::read_file(platform::program_file(program_dir, results::program_files::exclusion()));
    if (!bytes)
        return {};
    return exclusion_lines(*bytes);
}

bool is_excluded(std::string_view site_url, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (!line.empty() && text::contains(site_url, line))
            return true;
    }
    return false;
}

} // namespace harvest
