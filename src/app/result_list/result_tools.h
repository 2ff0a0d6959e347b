#pragma once

// The result-list commands of the main window: Deduplicate, Save, and loading dropped
// keyword files. They run on the UI thread and never take result_lock.

#include <QStringList>

#include <string>

class QWidget;
class QPlainTextEdit;

namespace results {
class ResultsFiles;
}

namespace app {

class ResultListModel;

// Removes every row whose address occurs in the joined addresses of the rows kept
// before it.
void deduplicate_results(ResultListModel& list);

// Appends every address to saved_text and writes it to 搜索结果<N+1>.txt in
// program_dir (a GBK path); on success tells the user "保存成功", removes the rows it wrote
// and returns true.
bool save_results(ResultListModel& list, std::string& saved_text, results::ResultsFiles& files,
                  const std::string& program_dir, QWidget* parent);

// Replaces the main keyword box with the contents of the dropped files, joined in drop
// order (GBK or UTF-8 accepted, CR LF line ends). Unreadable drops leave the box as is.
void load_dropped_files(QPlainTextEdit& keyword_box, const QStringList& local_paths);

} // namespace app
