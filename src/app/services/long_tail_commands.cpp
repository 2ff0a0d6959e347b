/*
 * Adds keyword-expansion commands to the long-tail box's context menu and runs at most one
 * expansion job at a time. The constructor builds three actions and hooks the box's custom menu
 * request; context_menu rebuilds the menu on each request, showing the stop action while a job
 * runs and otherwise the two expansion actions, each enabled only when it would yield queries.
 * start hands the queries to a new ExpansionJob whose callbacks reach answered, which appends new
 * suggestions and updates the report, and ended, which clears running_.
 */
#include "app/services/long_tail_commands.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>

#include "app/window/box_text.h"
#include "app/window/gbk_qstring.h"
#include "app/window/run_report_view.h"
#include "app/window/ui_texts.h"
#include "keywords/expansion_queries.h"

namespace app {

namespace {

// The action is parented to owner, and its object name is set to the same decoded caption as its
// text.
QAction* make_action(QObject* owner, const std::string& gbk_text) {
    auto* action = new QAction(gbk_to_qstring(gbk_text), owner);
    action->setObjectName(gbk_to_qstring(gbk_text));
    return action;
}

} // namespace

LongTailCommands::LongTailCommands(QPlainTextEdit& long_tail_box, const QPlainTextEdit& main_keyword_box,
                                   RunReportView& report,
                                   std::function<std::vector<keywords::SuggestionService>()> services,
                                   keywords::ExpansionPace pace, QObject* parent)
    : QObject(parent), long_tail_box_(long_tail_box), main_keyword_box_(main_keyword_box), report_(report),
      services_(std::move(services)), pace_(pace) {
    further_ = make_action(this, ui_texts::expand_further());
    letters_ = make_action(this, ui_texts::expand_letters());
    stop_ = make_action(this, ui_texts::expand_stop());
    // The queries are built when the action fires, from the box text at that moment, not when the
    // menu was shown.
    connect(further_, &QAction::triggered, this,
            [this] { start(keywords::further_queries(box_text(long_tail_box_))); });
    connect(letters_, &QAction::triggered, this,
            [this] { start(keywords::letter_queries(box_text(main_keyword_box_))); });
    // Stop asks the job to end and greys itself so a second press does nothing; running_ stays
    // true until the job's ended callback.
    connect(stop_, &QAction::triggered, this, [this] {
        if (running_ && job_) {
            job_->stop();
            stop_->setEnabled(false);
        }
    });

    long_tail_box_.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&long_tail_box_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu leaves unique_ptr ownership and deletes itself once closed, since popup returns
        // at once.
        QMenu* menu = context_menu().release();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(long_tail_box_.viewport()->mapToGlobal(at));
    });
}

LongTailCommands::~LongTailCommands() = default;

std::unique_ptr<QMenu> LongTailCommands::context_menu() {
    std::unique_ptr<QMenu> menu(long_tail_box_.createStandardContextMenu());
    menu->setObjectName(QStringLiteral("编辑框1_菜单"));
    menu->addSeparator();
    if (running_) {
        menu->addAction(stop_);
    } else {
        // Each expansion action is enabled only when it would produce at least one query now;
        // start also refuses an empty list.
        further_->setEnabled(!keywords::further_queries(box_text(long_tail_box_)).empty());
        letters_->setEnabled(!keywords::letter_queries(box_text(main_keyword_box_)).empty());
        menu->addAction(further_);
        menu->addAction(letters_);
    }
    return menu;
}

void LongTailCommands::start(std::vector<std::string> queries) {
    if (running_ || queries.empty())
        return;
    // The previous job, kept after its end, is destroyed here, outside any of its own callbacks.
    job_.reset();
    running_ = true;
    stop_->setEnabled(true);
    // The report starts at 0 of the query count, such as 0 of 12.
    report_.show_expansion(keywords::ExpansionProgress{0, static_cast<int>(queries.size())});
    keywords::ExpansionCalls calls;
    calls.answered = [this](const keywords::SuggestionAnswer& answer, keywords::ExpansionProgress progress) {
        answered(answer, progress);
    };
    calls.ended = [this](keywords::ExpansionEnd) { ended(); };
    job_ = std::make_unique<keywords::ExpansionJob>(std::move(queries), services_(), std::move(calls), pace_);
}

void LongTailCommands::answered(const keywords::SuggestionAnswer& answer, keywords::ExpansionProgress progress) {
    report_.suggestion_fetched(answer.fetch);
    std::string lines;
    // Only suggestions not already in the box are appended, one per CR LF line.
    for (const std::string& line : keywords::new_suggestions(answer.items, box_text(long_tail_box_)))
        lines += line + "\r\n";
    append_box_text_behind(long_tail_box_, lines);
    report_.show_expansion(progress);
}

void LongTailCommands::ended() {
    // job_ is left alive here because this runs from the job's own callback; start destroys it.
    running_ = false;
    report_.show_expansion(std::nullopt);
}

} // namespace app
