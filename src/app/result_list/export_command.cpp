/*
 * Carries one export from choosing a file to the end of writing. The file and format come from the
 * test seam's queue or from a save dialog that answers later. The chosen path must be spellable in
 * GBK. An ExportRun then owns a progress dialog and a BackgroundJob that calls the write function
 * on its own thread. Each progress count is posted back to the UI thread, and the callback's
 * return value carries cancelling back to the writer. When the job ends, the run tells any
 * failure, hides its dialog and deletes itself, while running_exports counts the runs still alive.
 */
#include "app/result_list/export_command.h"

#include <QFileDialog>
#include <QPointer>
#include <QProgressDialog>

#include <atomic>
#include <climits>
#include <deque>
#include <memory>

#include "app/result_list/list_command_texts.h"
#include "app/result_list/tool_texts.h"
#include "app/window/gbk_qstring.h"
#include "app/window/message_box.h"
#include "platform/utf16_conversion.h"
#include "platform/ui_hand_over.h"
#include "results/checked_export.h"
#include "results/export_rows.h"

namespace app {

namespace {

namespace texts = list_command_texts;
using results::ExportFormat;

// Test state that ask_for_file looks at before any dialog: the queued choices in order first, then
// the unchosen handler, and only then the real dialog.
struct Seam {
    std::deque<ExportChoice> choices; // an empty path: the dialog was cancelled
    std::function<void(QProgressDialog&)> progress_hook;
    std::function<void()> unchosen;
};

Seam& seam() {
    static Seam instance;
    return instance;
}

// Raised in ExportRun's constructor and lowered in its destructor, so it counts the runs alive
// rather than the threads.
int running_exports = 0; // on the UI thread

struct Filter {
    const std::string& (*text)();
    ExportFormat format;
    const char* suffix;
};

// The dialog's name filters follow this order, and a selected filter's text is looked up by
// position to find its format and suffix. The first entry is the default. Both CSV entries share a
// suffix and differ only in their text.
const Filter filters[] = {
    {texts::filter_xlsx, ExportFormat::xlsx, "xlsx"},
    {texts::filter_csv_utf8, ExportFormat::csv_utf8, "csv"},
    {texts::filter_csv_gbk, ExportFormat::csv_gbk, "csv"},
    {texts::filter_json_lines, ExportFormat::json_lines, "jsonl"},
};

// The choice through the seam, or the file dialog, opened and answered later.
void ask_for_file(QWidget* parent, const std::string& program_dir, const std::string& caption,
                  const std::string& stem, std::function<void(ExportChoice)> chosen) {
    Seam& s = seam();
    // A queued choice with an empty path is used up like any other but calls nothing, just as a
    // cancelled dialog would.
    if (!s.choices.empty()) {
        ExportChoice choice = s.choices.front();
        s.choices.pop_front();
        if (!choice.path.isEmpty())
            chosen(std::move(choice));
        return;
    }
    // The handler stands in for the dialog, and no choice follows.
    if (const auto unchosen = s.unchosen) {
        unchosen();
        return;
    }
    auto* dialog = new QFileDialog(parent, gbk_to_qstring(caption), gbk_to_qstring(program_dir));
    // open() returns at once, so the answer arrives through the accepted signal after ask_for_file
    // has returned. The dialog deletes itself once it is closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    QStringList names;
    for (const auto& filter : filters)
        names << gbk_to_qstring(filter.text());
    dialog->setNameFilters(names);
    dialog->setDefaultSuffix(QString::fromLatin1(filters[0].suffix));
    dialog->selectFile(gbk_to_qstring(stem) + QStringLiteral(".xlsx"));
    // The default suffix follows the filter the user picks, so a name typed without an extension
    // under the JSON Lines filter ends in ".jsonl".
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog, [dialog, names](const QString& name) {
        const auto index = names.indexOf(name);
        if (index >= 0)
            dialog->setDefaultSuffix(QString::fromLatin1(filters[index].suffix));
    });
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, names, chosen = std::move(chosen)] {
        if (dialog->selectedFiles().isEmpty())
            return;
        // A filter text that is not found (index −1) falls back to entry 0, xlsx.
        const auto index = std::max<qsizetype>(0, names.indexOf(dialog->selectedNameFilter()));
        chosen(ExportChoice{dialog->selectedFiles().front(), filters[index].format});
    });
    dialog->open();
}

void tell_failure(QWidget* parent, const QString& path, const QString& reason) {
    show_information(parent, gbk_to_qstring(tool_texts::information_caption()),
                     gbk_to_qstring(texts::export_failed()) + path + QLatin1Char('\n') + reason);
}

// One export under way: its progress dialog and the thread that writes. Goes with its
// parent window (the thread stopped and joined) or when the writing has ended.
class ExportRun : public QObject {
public:
    // QProgressDialog takes int, so a larger maximum is clamped to INT_MAX. The run is a child of
    // the window and is destroyed with it.
    ExportRun(QWidget* parent, QString path, std::size_t maximum)
        : QObject(parent), parent_(parent), path_(std::move(path)), maximum_(maximum),
          progress_(gbk_to_qstring(texts::exporting()), gbk_to_qstring(texts::cancel()), 0,
                    static_cast<int>(std::min<std::size_t>(maximum, INT_MAX)), parent) {
        ++running_exports;
        progress_.setWindowModality(Qt::NonModal);
        // The dialog shows only if the writing lasts longer than 500 ms. With auto reset and auto
        // close off, reaching the maximum leaves the dialog as it is until ended() resets and
        // hides it.
        progress_.setMinimumDuration(500);
        progress_.setAutoReset(false);
        progress_.setAutoClose(false);
    }
    ~ExportRun() override {
        // The destructor body runs before any member is destroyed, so the thread has ended while
        // progress_ and cancelled_, which its callbacks use, still exist.
        job_.reset(); // the writing stops and its thread is joined
        --running_exports;
    }

    void start(ExportFormat format, std::string gbk_path, ExportWrite write) {
        job_ = std::make_unique<platform::BackgroundJob>(
            [this, format, gbk_path = std::move(gbk_path), write = std::move(write)](std::stop_token stop) {
                // Called on the writer's thread with the count done so far. It posts the display
                // to the UI thread, and the writer is told to go on only while neither the job's
                // stop nor the dialog's cancel has been requested.
                return write(format, gbk_path, [this, stop](std::size_t done) {
                    platform::post_call(this, [this, done] { show_progress(done); });
                    return !stop.stop_requested() && !cancelled_.load();
                });
            },
            [this](const results::ExportOutcome& outcome) { ended(outcome); });
    }

private:
    void show_progress(std::size_t done) {
        // With a known maximum the bar moves; with 0 the label shows the running count after the
        // "exporting" text instead.
        if (maximum_ > 0)
            progress_.setValue(static_cast<int>(std::min<std::size_t>(done, INT_MAX)));
        else
            progress_.setLabelText(gbk_to_qstring(texts::exporting()) + QString::number(done));
        if (const auto hook = seam().progress_hook)
            hook(progress_);
        // Cancel is read here on the UI thread at a progress step and handed to the writer through
        // the atomic flag, which the writer sees at its next step.
        if (progress_.wasCanceled())
            cancelled_ = true;
    }

    void ended(const results::ExportOutcome& outcome) {
        progress_.reset();
        progress_.hide();
        // A file that was written or cancelled ends silently; anything else is told with the
        // writer's UTF-8 error text.
        if (!outcome.written && !outcome.cancelled)
            tell_failure(parent_, path_, QString::fromUtf8(outcome.error.c_str()));
        // Deleted later, not here: this runs inside job_'s own ending callback, and the destructor
        // resets job_.
        deleteLater();
    }

    QWidget* parent_;
    const QString path_;
    const std::size_t maximum_;
    QProgressDialog progress_;
    std::atomic<bool> cancelled_{false};
    std::unique_ptr<platform::BackgroundJob> job_; // last: stopped and joined first
};

} // namespace

void export_with_dialogs(QWidget* parent, const std::string& program_dir, const std::string& caption,
                         const std::string& stem, std::size_t maximum, ExportWrite write) {
    // The QPointer notices if the window is destroyed while the dialog is open; a choice that
    // arrives after that is dropped. A null parent is never dropped.
    QPointer<QWidget> owner(parent);
    ask_for_file(parent, program_dir, caption, stem,
                 [owner, parent, maximum, write = std::move(write)](ExportChoice choice) mutable {
                     if (parent && !owner)
                         return;
                     // Paths inside the program are GBK: a name GBK cannot spell would name another file.
                     const std::optional<std::string> gbk_path = gbk_file_path(choice.path);
                     if (!gbk_path) {
                         tell_failure(parent, choice.path, gbk_to_qstring(texts::name_not_gbk()));
                         return;
                     }
                     // Not owned here: the run lives on as the window's child and deletes itself
                     // when the writing ends.
                     auto* run = new ExportRun(parent, choice.path, maximum);
                     run->start(choice.format, *gbk_path, std::move(write));
                 });
}

void export_results(QWidget* parent, std::vector<results::ResultRow> rows, const std::string& program_dir,
                    std::shared_ptr<const results::DomainKeys> keys,
                    std::optional<std::unordered_map<std::string, results::CheckCells>> checks) {
    // The export's own copies, for its thread.
    struct Snapshot {
        std::vector<results::ResultRow> rows;
        std::optional<std::unordered_map<std::string, results::CheckCells>> checks;
    };
    // The rows and checks are moved into one const snapshot shared by the write function's copies,
    // so the list can change while the file is written. The row count becomes the progress
    // maximum.
    auto snapshot = std::make_shared<const Snapshot>(Snapshot{std::move(rows), std::move(checks)});
    export_with_dialogs(
        parent, program_dir, texts::export_caption(), results::program_files::results_stem(),
        snapshot->rows.size(),
        [snapshot, keys = std::move(keys)](results::ExportFormat format, const std::string& gbk_path,
                                           const results::ExportProgress& progress) {
            // Without checks the rows are written alone. With checks, each row's cells are found
            // by its site_url, and a site that was not checked gives null.
            if (!snapshot->checks)
                return results::export_rows(snapshot->rows, format, gbk_path, *keys, progress);
            const auto& checked = *snapshot->checks;
            return results::export_checked_rows(
                snapshot->rows,
                [&checked](const results::ResultRow& row) -> const results::CheckCells* {
                    const auto found = checked.find(row.site_url);
                    return found == checked.end() ? nullptr : &found->second;
                },
                format, gbk_path, *keys, progress);
        });
}

namespace export_seam {

void set_next_choice(std::optional<ExportChoice> choice) {
    // nullopt is queued as a choice with an empty path, which ask_for_file treats as a cancelled
    // dialog.
    seam().choices.push_back(choice ? *choice : ExportChoice{});
}

void set_progress_hook(std::function<void(QProgressDialog&)> hook) {
    seam().progress_hook = std::move(hook);
}

int running() {
    return running_exports;
}

void set_unchosen(std::function<void()> handler) {
    seam().unchosen = std::move(handler);
}

void reset() {
    // The unchosen handler is moved out and put back, so reset clears the queued choices and the
    // progress hook but keeps the handler.
    auto unchosen = std::move(seam().unchosen);
    seam() = Seam{};
    seam().unchosen = std::move(unchosen);
}

} // namespace export_seam

} // namespace app
