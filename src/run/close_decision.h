#pragma once

// What closing the main window does with the rows, the runs and the journal of unsaved
// rows. The window asks the question and shows Save's messages; the rest is decided here.

#include <functional>
#include <optional>

namespace run {

class ResultRows;
class RunController;

// The answer to "还有N个网址没有保存，是否保存？": 是, 否, 取消 (closing the box too).
enum class CloseAnswer { yes, no, cancel };

class CloseDecision {
public:
    CloseDecision(ResultRows& rows, RunController& runs) : rows_(rows), runs_(runs) {}

    // The rows the question counts; nullopt when the list is empty and nothing is asked.
    std::optional<int> question() const;

    // Carries out the answer (nullopt: nothing was asked) and says whether the window
    // closes. Yes saves through `save`, as the Save button does, and closes only when the
    // file was written; No discards the rows, and with them the journal lets go of them;
    // Cancel keeps the window and its runs go on. A window that closes ends its runs at
    // once (they are not waited for and list no further row); the journal's owner then
    // flushes it before the process ends.
    bool decide(std::optional<CloseAnswer> answer, const std::function<bool()>& save);

private:
    ResultRows& rows_;
    RunController& runs_;
};

} // namespace run
