#pragma once

// 检测网站 and 重新检测 in the window: the sites of the list's rows are checked on a
// thread of their own, and what each check says reaches the list a few times a second,
// so that the window goes on painting and taking input while thousands of sites answer.

#include <QObject>
#include <QTimer>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/window/run_report_text.h"
#include "history/site_history.h"
#include "results/check_columns.h"

namespace run {
class CheckRun;
}

namespace app {

class ResultListModel;

class ListCheck : public QObject {
    Q_OBJECT
public:
    explicit ListCheck(ResultListModel& list, QObject* parent = nullptr);
    // Stops the check and waits for its thread.
    ~ListCheck() override;

    // Checks the sites of the rows with these addresses (GBK), each site once; the
    // history answers for a site it checked in the last days unless `recheck`. `history`
    // may be null. False while a check runs.
    bool start(const std::vector<std::string>& gbk_sites, std::shared_ptr<history::SiteHistory> history,
               bool recheck);
    // Ends every fetch at once; the answers so far stay in the list.
    void stop();
    bool running() const { return worker_ != nullptr; }

signals:
    void progress_changed(app::CheckProgress progress);
    void running_changed(bool running);

private:
    void take_answers();
    void ended();

    ResultListModel& list_;
    std::vector<std::string> sites_; // GBK, the check's own order
    std::unique_ptr<run::CheckRun> run_;
    std::unique_ptr<std::jthread> worker_;
    QTimer tick_;

    std::mutex mutex_; // guards what follows, written by the check's thread
    std::vector<std::pair<std::string, results::CheckCells>> answers_;
    std::size_t done_ = 0;
};

} // namespace app
