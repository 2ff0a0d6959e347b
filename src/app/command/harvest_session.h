#pragma once

// The part of `harvest` that lives in the event loop: the expansions one after another
// (each on its job's thread), then the run on the controller's threads, until the
// controller says its runs have ended, a stop is asked, or every engine stays blocked
// after its longest back-off.

#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command/progress_lines.h"
#include "app/startup/app_config.h"
#include "engines/engine_profile.h"
#include "harvest/run_report.h"
#include "harvest/entry_rules.h"
#include "history/site_history.h"
#include "keywords/expansion_job.h"
#include "keywords/expand_keywords.h"
#include "run/result_rows.h"
#include "run/run_controller.h"

namespace app::command {

// What the command was asked, as the window's boxes would hold it (GBK, CR LF lines).
struct HarvestPlan {
    std::string keywords;      // the keyword file's lines
    bool main_keywords = false; // they are main keywords, to expand first
    bool letters = false;       // expand the main keywords by letter
    bool more = false;          // expand the long-tail keywords further
    int pages = 1;
    std::vector<const engines::EngineProfile*> engines;
    bool only_new = false;
    std::shared_ptr<const harvest::UserRules> rules;
};

class HarvestSession : public QObject {
public:
    HarvestSession(const AppConfig& config, HarvestPlan plan, run::ResultRows& rows, ProgressLines& lines,
                   std::function<bool()> stop_requested);
    ~HarvestSession() override;

    // Runs the application's event loop until the session ends (the command runs in a
    // program without a window: nothing else runs that loop); the command's exit code
    // so far (EXIT_DONE, EXIT_STOPPED or EXIT_BLOCKED). Every call of the runs has been
    // made when it returns.
    int run();

    const std::optional<harvest::RunReport>& last_report() const { return last_report_; }
    // The history the run kept, once a run started; null before or without one.
    const std::shared_ptr<history::SiteHistory>& history() const { return history_; }

private:
    void next_step();
    void start_run();
    void report_changed(const harvest::RunReport& report);
    void watch_stop();
    void finish();

    const AppConfig& config_;
    HarvestPlan plan_;
    run::ResultRows& rows_;
    ProgressLines& lines_;
    const std::function<bool()> stop_requested_;
    const std::vector<keywords::SuggestionService> services_;
    const int blocked_limit_;

    std::string long_tail_; // grows with each expansion
    std::deque<std::function<std::vector<std::string>()>> expansions_;
    int code_;
    std::optional<harvest::RunReport> last_report_;
    std::shared_ptr<history::SiteHistory> history_;
    std::unique_ptr<keywords::ExpansionJob> job_;
    std::unique_ptr<run::RunController> runs_;
    // A stop is a flag that a signal handler sets, which nothing can be told of: looked at
    // a few times a second.
    QTimer stop_watch_;
};

} // namespace app::command
