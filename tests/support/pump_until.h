#pragma once

// Waiting for something that happens through the calling thread's events.

#include <chrono>
#include <functional>

namespace test_support {

// Dispatches the calling thread's events until `done` holds or `timeout` passes; false on
// time-out. Needs the program's application object.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(30));

} // namespace test_support
