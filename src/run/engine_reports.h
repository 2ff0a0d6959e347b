#pragma once

// The report of a run that asks several engines side by side: each engine's thread keeps
// a tally of its own, and the run shows their sum, with each engine's share for the
// tooltip. Any engine's thread may report at any time.

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "harvest/run_report.h"

namespace run {

class EngineReports {
public:
    // `names` (GBK) in the order of the engines' views; `view` shows the sum.
    EngineReports(harvest::ReportView& view, std::vector<std::string> names);
    ~EngineReports();
    EngineReports(const EngineReports&) = delete;
    EngineReports& operator=(const EngineReports&) = delete;

    // Where engine `index` shows its own report.
    harvest::ReportView& engine_view(std::size_t index);

    // The run's report out of the engines' latest ones.
    static harvest::RunReport combined(const std::vector<std::string>& names,
                                       const std::vector<harvest::RunReport>& reports);

private:
    class EngineView;
    void update(std::size_t index, const harvest::RunReport& report);

    harvest::ReportView& view_;
    const std::vector<std::string> names_;
    std::vector<std::unique_ptr<EngineView>> views_;
    std::mutex mutex_; // guards reports_ and orders what view_ is shown
    std::vector<harvest::RunReport> reports_;
};

} // namespace run
