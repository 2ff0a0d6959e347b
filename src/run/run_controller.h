#pragma once

// Search, Pause and Stop without a window. The controller keeps the run state, the
// enabled states of the command buttons, the status text and result_count; it starts
// each run on a thread of its own, which it owns and ends; and it numbers the rows the
// runs list, on the UI thread. The window connects its buttons and views to it.

#include <QObject>

#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "engines/engine_profile.h"
#include "harvest/entry_rules.h"
#include "harvest/run_context.h"
#include "harvest/run_report.h"
#include "harvest/run_state.h"
#include "harvest/session_pace.h"
#include "history/site_history.h"
#include "results/result_row.h"

class QSemaphore;

namespace run {

class ResultRows;
struct EngineLane;

// Enabled states of 按钮_搜索, 按钮_暂停, 按钮_停止 and 按钮_保存.
struct CommandButtons {
    bool search = true;
    bool pause = true;
    bool stop = true;
    bool save = true;
    bool operator==(const CommandButtons&) const = default;
};

// Search as the window's boxes read when it is pressed (GBK).
struct SearchRequest {
    std::string long_tail{};    // 编辑框1, CR LF lines
    std::string thread_count{}; // 编辑框4
    std::shared_ptr<const harvest::UserRules> user_rules = {};
    // The engines to ask, side by side; empty: the default engine alone.
    std::vector<const engines::EngineProfile*> engines{};
    bool only_new = false; // 只采新网址: leave out the sites earlier runs found
};

class RunController : public QObject {
    Q_OBJECT
public:
    // `rows` lives on the UI thread and outlives the controller.
    RunController(harvest::RunContext context, ResultRows& rows, QObject* parent = nullptr);
    // Ends every run and waits for its thread: about a second at most, the time a
    // request under way takes to notice that it is cancelled. No run waits for the UI
    // thread, so this never waits on one that does.
    ~RunController() override;
    RunController(const RunController&) = delete;
    RunController& operator=(const RunController&) = delete;

    // The commands of 按钮_搜索, 按钮_暂停 and 按钮_停止 (UI thread). Search starts a run
    // when the long-tail text is not empty; one started while earlier runs are alive
    // goes on beside them.
    void search(SearchRequest request);
    void pause();
    void stop();
    // Every run ends at its next step: a request under way is cancelled, waits end, no
    // further row is listed. Nothing waits for the threads here.
    void end_runs();

    // The history across runs that runs started from now on record; null: none. The
    // engines' paces start from those it learnt, read by the first run that starts, on
    // its own thread (UI thread).
    void set_history(std::shared_ptr<history::SiteHistory> history);

    // 编辑框2 as it reads now; a run reads it again before every keyword (any thread).
    void set_pages_text(std::string gbk);
    std::string pages_text() const;

    harvest::RunState run_state() const { return run_state_.get(); }
    const CommandButtons& buttons() const { return buttons_; }
    const std::string& status_text() const { return status_; }        // 标签1
    const std::string& result_count() const { return result_count_; } // empty until a row is listed
    int live_runs() const; // runs whose last call has not reached the UI thread
    // The free slots of the semaphore "work" while runs alive hold one; nullopt without.
    std::optional<int> free_work_slots() const;

signals:
    void buttons_changed(const run::CommandButtons& buttons);
    void status_changed(const std::string& gbk);
    void progress_maximum_changed(int maximum); // 进度条1's maximum
    void progress_filled();                     // 进度条1 shows full
    void report_changed(const harvest::RunReport& report);
    // The last run alive has made its last call: live_runs() is 0.
    void runs_ended();

private:
    class Link;
    struct Run {
        std::jthread thread;
        bool finished = false; // UI thread: every call of the run has been made
    };

    void set_buttons(const CommandButtons& buttons);
    void set_status(std::string gbk);
    // On the UI thread, for a run.
    void list_row(const results::ResultRow& row);
    void keyword_done();
    // Joins the threads of runs that have ended.
    void reap_ended_runs();
    // What the runs asking one engine share for the controller's life: its result lock
    // (the keywords of two runs never overlap on it, and a second Search never replaces
    // a lock a running harvester still holds) and the pace the runs learn from its
    // blocked pages, so that a run starts at the pace of the runs before it.
    struct EngineShare {
        explicit EngineShare(const harvest::RunSettings& settings) : pace(settings) {}
        std::mutex result_lock;
        harvest::SessionPace pace;
    };
    std::vector<EngineLane> lanes_for(std::vector<const engines::EngineProfile*> chosen);
    EngineShare& engine_share(std::string_view short_name);
    // The paces a history learnt, read once, by whichever run comes first.
    struct PaceRestore {
        std::once_flag once;
        std::shared_ptr<history::SiteHistory> history;
        std::map<std::string, harvest::SessionPace*, std::less<>> paces; // every engine's, by short name
        void restore();
    };

    const harvest::RunContext context_;
    ResultRows& rows_;
    harvest::SharedRunState run_state_;
    // The semaphore "work" of the runs alive; a run that starts while one is alive shares
    // it with its current count, as a second open of a named semaphore would.
    std::weak_ptr<QSemaphore> work_;
    std::map<std::string_view, std::unique_ptr<EngineShare>> engine_shares_; // UI thread; by short name
    std::shared_ptr<history::SiteHistory> history_;                          // UI thread
    std::shared_ptr<PaceRestore> pace_restore_;                              // UI thread
    CommandButtons buttons_;
    std::string status_;
    std::string result_count_;
    mutable std::mutex pages_mutex_;
    std::string pages_text_; // guarded by pages_mutex_

    // The runs' calls to the UI thread are queued for it: they die with it, after the
    // runs' threads have ended.
    std::unique_ptr<QObject> receiver_;
    std::list<std::unique_ptr<Run>> runs_; // UI thread
};

} // namespace run
