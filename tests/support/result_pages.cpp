/*
 * Builds fake result-page HTML and reads request targets back. result_page wraps one result_entry
 * line per site in a fixed document head and tail, and the two-argument result_entry leaves lead
 * and abstract at EntryParts' defaults. offset_of and word_of scan a target for its "&pn=" and
 * "&word=" fields.
 */
#include "support/result_pages.h"

namespace test_support {

std::string result_entry(const EntryParts& parts) {
    std::string line = "<div class=\"result\"><a href=\"/x\">";
    line += parts.lead;
    line += "&#160;";
    line += parts.title;
    line += "</a><div class=\"abs\">";
    line += parts.abstract;
    line += "<br /><span class=\"site\">";
    line += parts.site;
    line += "</span></div></div>\n";
    return line;
}

std::string result_entry(std::string_view site, std::string_view title) {
    return result_entry(EntryParts{site, title});
}

std::string result_page(const std::vector<std::string>& sites, std::string_view title) {
    std::string body = "<!DOCTYPE html><html><body>\n";
    for (const std::string& site : sites)
        body += result_entry(site, title);
    return body + "</body></html>";
}

int offset_of(std::string_view target) {
    const auto at = target.find("&pn=");
    if (at == std::string_view::npos)
        return -1;
    int offset = 0;
    // Reads the digits right after "&pn=" and stops at the first other character: "&pn=20&x" gives
    // 20, and a bare "&pn=" gives 0.
    for (auto i = at + 4; i < target.size() && target[i] >= '0' && target[i] <= '9'; ++i)
        offset = offset * 10 + (target[i] - '0');
    return offset;
}

int offset_of(const RecordedRequest& request) {
    return offset_of(request.target);
}

std::string word_of(const RecordedRequest& request) {
    const auto from = request.target.find("&word=");
    const auto to = request.target.find("&pn=");
    if (from == std::string::npos || to == std::string::npos)
        return "?";
    // The text between the two fields: "&word=abc&pn=10" gives "abc".
    return request.target.substr(from + 6, to - from - 6);
}

} // namespace test_support
