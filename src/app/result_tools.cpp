#include "app/result_tools.h"

#include <QPlainTextEdit>

#include <set>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/gbk_qstring.h"
#include "app/message_box.h"
#include "app/result_list_model.h"
#include "app/seen_urls.h"
#include "app/tool_texts.h"
#include "platform/file_io.h"
#include "text/text_file.h"

namespace app {

namespace {

// The results files this process has written (GBK paths). Save replaces only these; a
// file of the same name from elsewhere is left alone and the next number is taken.
std::set<std::string>& files_written() {
    static std::set<std::string> paths; // UI thread only
    return paths;
}

std::string results_path(const std::string& program_dir, long long number) {
    return program_dir + "/" + tool_texts::results_file_stem() + std::to_string(number) +
           tool_texts::results_file_suffix();
}

// A GBK path for a name the system gave in Unicode; nothing when GBK cannot spell it,
// so that a lossy conversion never opens some other file.
std::optional<std::string> gbk_path(const QString& local_path) {
    const std::string native = local_path.toStdString();
    std::string path = platform::from_native_path(native);
    if (platform::to_native_path(path) != native)
        return std::nullopt;
    return path;
}

} // namespace

void deduplicate_results(ResultListModel& list) {
    const int count = list.row_count();
    if (count == 0)
        return;
    std::size_t address_bytes = 0;
    for (int i = 0; i < count; ++i)
        address_bytes += list.row(i).site_url.size() + 1;
    SeenUrls seen(address_bytes);
    // Most repeats are whole addresses: a hash lookup answers those without the index.
    std::unordered_set<std::string_view> kept;
    kept.reserve(static_cast<std::size_t>(count));
    std::vector<bool> keep(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string& address = list.row(i).site_url;
        const bool repeated = kept.contains(address) || seen.occurs(address);
        if (!repeated) {
            seen.add(address);
            kept.insert(address);
        }
        keep[static_cast<std::size_t>(i)] = !repeated;
    }
    list.keep_rows(keep);
}

void save_results(ResultListModel& list, std::string& saved_text, const std::string& program_dir, QWidget* parent) {
    const int count = list.row_count();
    if (count <= 0)
        return;
    // saved_text takes the rows only once they are on disk, so a failed save leaves
    // nothing that the next save would write twice.
    const std::size_t saved_before = saved_text.size();
    std::size_t added = 0;
    for (int i = 0; i < count; ++i)
        added += list.row(i).site_url.size() + 2;
    saved_text.reserve(saved_before + added);
    for (int i = 0; i < count; ++i) {
        saved_text += list.row(i).site_url;
        saved_text += "\r\n";
    }
    // Our own file of that number is replaced; any other is left alone and the next free
    // number taken, created exclusively so a file that appears meanwhile is never replaced.
    std::string path = results_path(program_dir, count + 1LL);
    long long number = count + 1LL;
    bool written = false;
    for (;;) {
        if (files_written().contains(path)) {
            written = platform::write_file(path, saved_text);
            break;
        }
        if (platform::write_new_file(path, saved_text)) {
            written = true;
            break;
        }
        if (!platform::file_exists(path))
            break; // cannot be created at all: a real failure, not a taken number
        path = results_path(program_dir, ++number);
    }
    if (written)
        files_written().insert(path);
    if (!written) {
        saved_text.resize(saved_before);
        show_information(parent, gbk_to_qstring(tool_texts::information_caption()),
                         gbk_to_qstring(tool_texts::save_failed()) +
                             QString::fromStdString(platform::to_native_path(path)));
        return;
    }
    show_information(parent, gbk_to_qstring(tool_texts::information_caption()),
                     gbk_to_qstring(tool_texts::save_succeeded()));
    // A running harvest may have appended rows while the box was open; they were not
    // written and stay.
    list.remove_first_rows(count);
}

void load_dropped_files(QPlainTextEdit& keyword_box, const QStringList& local_paths) {
    std::string keywords;
    bool any_read = false;
    for (const QString& local_path : local_paths) {
        const auto path = gbk_path(local_path);
        if (!path)
            continue;
        const auto bytes = platform::read_file(*path);
        if (!bytes)
            continue;
        // Files joined as they come would glue the last line of one to the first of the next.
        if (!keywords.empty() && keywords.back() != '\n')
            keywords += "\r\n";
        keywords += text::with_crlf_line_ends(text::text_file_to_gbk(*bytes));
        any_read = true;
    }
    if (!any_read)
        return;
    // Setting the whole text raises textChanged, which starts keyword expansion.
    keyword_box.setPlainText(gbk_lines_to_qstring(keywords));
}

} // namespace app
