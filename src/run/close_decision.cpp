/*
 * Turns the answer to the close question into rows saved, kept or dropped, ends the runs, and
 * decides whether the window closes.
 */
#include "run/close_decision.h"

#include "run/result_rows.h"
#include "run/run_controller.h"

namespace run {

std::optional<int> CloseDecision::question() const {
    const int rows = rows_.row_count();
    if (rows == 0)
        return std::nullopt;
    return rows;
}

bool CloseDecision::decide(std::optional<CloseAnswer> answer, const std::function<bool()>& save) {
    if (answer == CloseAnswer::cancel)
        return false;
    if (answer == CloseAnswer::yes && !save())
        return false;
    // A successful Yes leaves the rows in place.
    if (answer == CloseAnswer::no)
        rows_.clear();
    runs_.end_runs();
    return true;
}

} // namespace run
