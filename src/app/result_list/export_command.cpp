#include "app/result_list/export_command.h"

#include <QFileDialog>
#include <QProgressDialog>

#include <deque>

#include "app/result_list/list_command_texts.h"
#include "app/result_list/tool_texts.h"
#include "app/window/gbk_qstring.h"
#include "app/window/message_box.h"
#include "platform/code_page.h"
#include "results/export_rows.h"

namespace app {

namespace {

namespace texts = list_command_texts;
using results::ExportFormat;

struct Seam {
    std::deque<ExportChoice> choices; // an empty path: the dialog was cancelled
    std::function<void(QProgressDialog&)> progress_hook;
    std::function<void()> unchosen;
};

Seam& seam() {
    static Seam instance;
    return instance;
}

struct Filter {
    const std::string& (*text)();
    ExportFormat format;
    const char* suffix;
};

const Filter filters[] = {
    {texts::filter_xlsx, ExportFormat::xlsx, "xlsx"},
    {texts::filter_csv_utf8, ExportFormat::csv_utf8, "csv"},
    {texts::filter_csv_gbk, ExportFormat::csv_gbk, "csv"},
    {texts::filter_json_lines, ExportFormat::json_lines, "jsonl"},
};

std::optional<ExportChoice> ask_for_file(QWidget* parent, const std::string& program_dir, const std::string& caption,
                                         const std::string& stem) {
    Seam& s = seam();
    if (!s.choices.empty()) {
        ExportChoice choice = s.choices.front();
        s.choices.pop_front();
        if (choice.path.isEmpty())
            return std::nullopt;
        return choice;
    }
    if (const auto unchosen = s.unchosen) {
        unchosen();
        return std::nullopt;
    }
    QFileDialog dialog(parent, gbk_to_qstring(caption), gbk_to_qstring(program_dir));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList names;
    for (const auto& filter : filters)
        names << gbk_to_qstring(filter.text());
    dialog.setNameFilters(names);
    dialog.setDefaultSuffix(QString::fromLatin1(filters[0].suffix));
    dialog.selectFile(gbk_to_qstring(stem) + QStringLiteral(".xlsx"));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& name) {
        const auto index = names.indexOf(name);
        if (index >= 0)
            dialog.setDefaultSuffix(QString::fromLatin1(filters[index].suffix));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const auto index = std::max<qsizetype>(0, names.indexOf(dialog.selectedNameFilter()));
    return ExportChoice{dialog.selectedFiles().front(), filters[index].format};
}

void tell_failure(QWidget* parent, const QString& path, const QString& reason) {
    show_information(parent, gbk_to_qstring(tool_texts::information_caption()),
                     gbk_to_qstring(texts::export_failed()) + path + QLatin1Char('\n') + reason);
}

} // namespace

// The file dialog, then `write` with a progress dialog of `maximum` steps (0: unknown).
void export_with_dialogs(QWidget* parent, const std::string& program_dir, const std::string& caption,
                         const std::string& stem, std::size_t maximum, const ExportWrite& write) {
    const auto choice = ask_for_file(parent, program_dir, caption, stem);
    if (!choice)
        return;
    // Paths inside the program are GBK: a name GBK cannot spell would name another file.
    const std::optional<std::string> gbk_path = gbk_file_path(choice->path);
    if (!gbk_path) {
        tell_failure(parent, choice->path, gbk_to_qstring(texts::name_not_gbk()));
        return;
    }

    QProgressDialog progress(gbk_to_qstring(texts::exporting()), gbk_to_qstring(texts::cancel()), 0,
                             static_cast<int>(std::min<std::size_t>(maximum, INT_MAX)), parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setAutoReset(false);
    const auto outcome = write(choice->format, *gbk_path, [&](std::size_t done) {
        // A window-modal dialog pumps the events itself.
        if (maximum > 0)
            progress.setValue(static_cast<int>(std::min<std::size_t>(done, INT_MAX)));
        else
            progress.setLabelText(gbk_to_qstring(texts::exporting()) + QString::number(done));
        if (const auto hook = seam().progress_hook)
            hook(progress);
        return !progress.wasCanceled();
    });
    progress.reset();
    if (!outcome.written && !outcome.cancelled)
        tell_failure(parent, choice->path, QString::fromUtf8(outcome.error.c_str()));
}

void export_results(QWidget* parent, std::vector<results::ResultRow> rows, const std::string& program_dir,
                    const results::DomainKeys& keys) {
    export_with_dialogs(
        parent, program_dir, texts::export_caption(), results::program_files::results_stem(), rows.size(),
        [&](results::ExportFormat format, const std::string& gbk_path, const results::ExportProgress& progress) {
            return results::export_rows(rows, format, gbk_path, keys, progress);
        });
}

namespace export_seam {

void set_next_choice(std::optional<ExportChoice> choice) {
    seam().choices.push_back(choice ? *choice : ExportChoice{});
}

void set_progress_hook(std::function<void(QProgressDialog&)> hook) {
    seam().progress_hook = std::move(hook);
}

void set_unchosen(std::function<void()> handler) {
    seam().unchosen = std::move(handler);
}

void reset() {
    auto unchosen = std::move(seam().unchosen);
    seam() = Seam{};
    seam().unchosen = std::move(unchosen);
}

} // namespace export_seam

} // namespace app
