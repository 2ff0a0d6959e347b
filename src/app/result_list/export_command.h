#pragma once

// 导出…: asks for a file and a format, then writes a snapshot of the rows, with a
// progress dialog that can cancel when it takes a while. Changes nothing else.

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// Writes the chosen file in the chosen format, telling the progress.
using ExportWrite = std::function<results::ExportOutcome(results::ExportFormat format, const std::string& gbk_path,
                                                         const results::ExportProgress& progress)>;

// The file dialog (titled `caption`, the name `stem` proposed, GBK), then `write` with a
// progress dialog of `maximum` steps (0: not known beforehand); a failure is told.
void export_with_dialogs(QWidget* parent, const std::string& program_dir, const std::string& caption,
                         const std::string& stem, std::size_t maximum, const ExportWrite& write);

void export_results(QWidget* parent, std::vector<results::ResultRow> rows, const std::string& program_dir,
                    const results::DomainKeys& keys);

// Tests choose the file without a dialog, and see the progress dialog while it runs.
namespace export_seam {
// The next export takes this choice (nullopt: the user cancelled the dialog).
void set_next_choice(std::optional<ExportChoice> choice);
// Runs on every progress step with the (perhaps not yet shown) progress dialog.
void set_progress_hook(std::function<void(QProgressDialog&)> hook);
// Runs in place of the file dialog when no choice is queued; the dialog then counts as
// cancelled. Without it the dialog is shown.
void set_unchosen(std::function<void()> handler);
void reset(); // keeps the handler of unchosen dialogs
} // namespace export_seam

} // namespace app
