#pragma once

// 导出…: asks for a file and a format, then writes a snapshot of the rows on a thread of
// its own, with a progress dialog that can cancel when it takes a while; the window goes
// on meanwhile. Changes nothing else.

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "results/check_columns.h"
#include "results/domain_keys.h"
#include "results/export_formats.h"
#include "results/export_rows.h"
#include "results/result_row.h"

class QProgressDialog;
class QWidget;

namespace app {

struct ExportChoice {
    QString path;
    results::ExportFormat format = results::ExportFormat::xlsx;
};

// Writes the chosen file in the chosen format, telling the progress. Runs on the
// export's own thread: what it reads is its own, or safe to read from any thread.
using ExportWrite = std::function<results::ExportOutcome(results::ExportFormat format, const std::string& gbk_path,
                                                         const results::ExportProgress& progress)>;

// Opens the file dialog (titled `caption`, the name `stem` proposed, GBK) and returns;
// once a file is chosen, `write` runs on a thread of its own with a progress dialog of
// `maximum` steps (0: not known beforehand), and a failure is told when it ends.
void export_with_dialogs(QWidget* parent, const std::string& program_dir, const std::string& caption,
                         const std::string& stem, std::size_t maximum, ExportWrite write);

// The list's rows; with `checks` (by a row's address), the check's columns after theirs.
void export_results(QWidget* parent, std::vector<results::ResultRow> rows, const std::string& program_dir,
                    std::shared_ptr<const results::DomainKeys> keys,
                    std::optional<std::unordered_map<std::string, results::CheckCells>> checks = std::nullopt);

// Tests choose the file without a dialog, and see the progress dialog while it runs.
namespace export_seam {
// The next export takes this choice (nullopt: the user cancelled the dialog).
void set_next_choice(std::optional<ExportChoice> choice);
// Runs on every progress step with the (perhaps not yet shown) progress dialog.
void set_progress_hook(std::function<void(QProgressDialog&)> hook);
// Exports whose writing has not ended yet.
int running();
// Runs in place of the file dialog when no choice is queued; the dialog then counts as
// cancelled. Without it the dialog is shown.
void set_unchosen(std::function<void()> handler);
void reset(); // keeps the handler of unchosen dialogs
} // namespace export_seam

} // namespace app
