#pragma once

// A program started by a test, to stop or kill from outside as a user, a terminal or the
// system would. One implementation per system (child_process_posix.cpp,
// child_process_win.cpp); Windows offers no signal to send to one process, so there the
// tests that need one are skipped.

#include <optional>
#include <string>
#include <vector>

namespace test_support {

class ChildProcess {
public:
    enum class Stop { interrupt, terminate, kill }; // SIGINT, SIGTERM, SIGKILL

    static bool available();

    // Starts `program` with `arguments`; its output goes to `output_file`.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments, const std::string& output_file);
    ~ChildProcess(); // kills it when still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void send(Stop stop);
    // Its exit code once it ended within `seconds`; -signal when a signal ended it;
    // nothing when it still runs.
    std::optional<int> wait(int seconds);

private:
    long long id_ = -1;
};

} // namespace test_support
