/*
 * Child processes are unsupported here: available() is false, the constructor and send do nothing,
 * and wait always returns nullopt.
 */
#include "support/child_process.h"

namespace test_support {

bool ChildProcess::available() {
    return false;
}

ChildProcess::ChildProcess(const std::string&, const std::vector<std::string>&, const std::string&) {}

ChildProcess::~ChildProcess() = default;

void ChildProcess::send(Stop) {}

std::optional<int> ChildProcess::wait(int) {
    return std::nullopt;
}

} // namespace test_support
