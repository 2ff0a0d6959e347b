#include "app/result_list/result_tools.h"

#include <QPlainTextEdit>

#include <optional>

#include "app/result_list/result_list_model.h"
#include "app/result_list/tool_texts.h"
#include "app/window/gbk_qstring.h"
#include "app/window/message_box.h"
#include "platform/file_io.h"
#include "results/deduplicate.h"
#include "results/results_files.h"
#include "text/text_file.h"

namespace app {

void deduplicate_results(ResultListModel& list) {
    if (list.row_count() == 0)
        return;
    list.keep_rows(results::rows_to_keep(list.rows()));
}

bool save_results(ResultListModel& list, std::string& saved_text, results::ResultsFiles& files,
                  const std::string& program_dir, QWidget* parent) {
    const int count = list.row_count();
    if (count <= 0)
        return false;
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
    const results::ResultsFiles::Outcome outcome = files.write(program_dir, count + 1LL, saved_text);
    if (!outcome.written) {
        saved_text.resize(saved_before);
        show_information(parent, gbk_to_qstring(tool_texts::information_caption()),
                         gbk_to_qstring(tool_texts::save_failed()) +
                             QString::fromStdString(platform::to_native_path(outcome.path)));
        return false;
    }
    show_information(parent, gbk_to_qstring(tool_texts::information_caption()),
                     gbk_to_qstring(tool_texts::save_succeeded()));
    // A running harvest may have appended rows while the box was open; they were not
    // written and stay.
    list.remove_first_rows(count);
    return true;
}

void load_dropped_files(QPlainTextEdit& keyword_box, const QStringList& local_paths) {
    std::string keywords;
    bool any_read = false;
    for (const QString& local_path : local_paths) {
        const auto path = gbk_file_path(local_path);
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
