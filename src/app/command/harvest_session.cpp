#include "app/command/harvest_session.h"

#include <QCoreApplication>

#include "app/command/command_history.h"
#include "app/services/suggestion_services.h"
#include "app/startup/exit_codes.h"
#include "keywords/expansion_queries.h"
#include "text/gbk.h"

namespace app::command {

namespace {

constexpr auto STOP_WATCH_INTERVAL = std::chrono::milliseconds(100);

// The number of blocked pages in a row after which an engine has waited its longest
// back-off and was still refused.
int blocked_beyond_longest(const harvest::RunSettings& settings) {
    int doublings = 0;
    for (harvest::Millis wait = settings.first_back_off; wait < settings.longest_back_off; wait *= 2)
        ++doublings;
    return doublings + 2;
}

} // namespace

HarvestSession::HarvestSession(const AppConfig& config, HarvestPlan plan, run::ResultRows& rows, ProgressLines& lines,
                               std::function<bool()> stop_requested)
    : config_(config), plan_(std::move(plan)), rows_(rows), lines_(lines), stop_requested_(std::move(stop_requested)),
      services_(suggestion_services(plan_.engines, config)), blocked_limit_(blocked_beyond_longest(config.run.settings)),
      long_tail_(plan_.main_keywords ? std::string() : plan_.keywords), code_(EXIT_DONE) {
    // The expansions to make, in order, each one's queries taken when it starts: a further
    // expansion asks what the ones before it brought.
    if (plan_.main_keywords)
        expansions_.emplace_back([this] { return keywords::main_keyword_lines(plan_.keywords); });
    if (plan_.letters)
        expansions_.emplace_back(
            [this] { return keywords::letter_queries(plan_.main_keywords ? plan_.keywords : std::string()); });
    if (plan_.more)
        expansions_.emplace_back([this] { return keywords::further_queries(long_tail_); });
    stop_watch_.setInterval(STOP_WATCH_INTERVAL);
    connect(&stop_watch_, &QTimer::timeout, this, &HarvestSession::watch_stop);
}

HarvestSession::~HarvestSession() = default;

int HarvestSession::run() {
    stop_watch_.start();
    QTimer::singleShot(0, this, &HarvestSession::next_step);
    QCoreApplication::exec();
    stop_watch_.stop();
    job_.reset(); // the request under way is aborted; no call of the job comes after
    runs_.reset(); // its runs have ended: every one of their calls has been made
    return code_;
}

void HarvestSession::next_step() {
    job_.reset();
    while (!expansions_.empty()) {
        const std::vector<std::string> queries = expansions_.front()();
        expansions_.pop_front();
        if (queries.empty())
            continue;
        keywords::ExpansionCalls calls{
            .answered =
                [this](const keywords::SuggestionAnswer& answer, keywords::ExpansionProgress) {
                    for (const std::string& item : keywords::new_suggestions(answer.items, long_tail_)) {
                        if (!long_tail_.empty())
                            long_tail_ += "\r\n";
                        long_tail_ += item;
                    }
                },
            .ended =
                [this](keywords::ExpansionEnd end) {
                    if (end == keywords::ExpansionEnd::gave_up)
                        lines_.say("扩展长尾关键词时连续多次请求失败，已停止扩展");
                    // Not inside the job's own call: the next step lets go of the job.
                    QTimer::singleShot(0, this, &HarvestSession::next_step);
                }};
        job_ = std::make_unique<keywords::ExpansionJob>(queries, services_, std::move(calls), config_.expansion_pace);
        return;
    }
    start_run();
}

void HarvestSession::start_run() {
    const int long_tail_count = long_tail_.empty() ? 0 : static_cast<int>(text::split(long_tail_, "\r\n").size());
    lines_.say("长尾关键词 " + std::to_string(long_tail_count) + " 个");
    if (long_tail_.empty())
        return finish();
    history_ = open_command_history(config_.run.program_dir, [this](const std::string& line) { lines_.say(line); });
    // No wait at the end of the run: nobody is watching a window.
    harvest::RunContext context = config_.run;
    context.settings.end_wait = harvest::Millis(0);
    runs_ = std::make_unique<run::RunController>(context, rows_);
    runs_->set_history(history_);
    runs_->set_pages_text(std::to_string(plan_.pages));
    connect(runs_.get(), &run::RunController::report_changed, this, &HarvestSession::report_changed);
    connect(runs_.get(), &run::RunController::runs_ended, this, &HarvestSession::finish);
    runs_->search({.long_tail = long_tail_, .user_rules = plan_.rules, .engines = plan_.engines, .only_new = plan_.only_new});
    if (runs_->live_runs() == 0)
        finish(); // no thread for the run
}

void HarvestSession::report_changed(const harvest::RunReport& report) {
    last_report_ = report;
    lines_.report_changed(report);
    if (code_ == EXIT_DONE && report.blocked_in_a_row >= blocked_limit_) {
        code_ = EXIT_BLOCKED;
        runs_->end_runs();
    }
}

void HarvestSession::watch_stop() {
    if (code_ == EXIT_STOPPED || !stop_requested_ || !stop_requested_())
        return;
    code_ = EXIT_STOPPED;
    if (runs_) {
        runs_->end_runs(); // they end by themselves, and say so
        return;
    }
    finish();
}

void HarvestSession::finish() {
    QCoreApplication::exit();
}

} // namespace app::command
