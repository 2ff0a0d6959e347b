#pragma once

// A counting semaphore known by name within the process, as a named system semaphore
// would be: opening a name that is already open hands back the same semaphore with its
// current count. A count below 1 gives no semaphore at all (nullptr); callers then take
// and return slots on nothing, which never blocks.

#include <memory>
#include <string>

namespace platform {

class NamedSemaphore {
public:
    // Opens the semaphore `name`, creating it with `initial` free slots out of `maximum`
    // when no holder has it open. Returns nullptr when `maximum` or `initial` is below 1
    // and the name is not open. The semaphore lives while any holder keeps its pointer.
    static std::shared_ptr<NamedSemaphore> open(const std::string& name, int initial, int maximum);

    void acquire(); // waits for a free slot, without time-out
    void release(); // returns one slot; never above the maximum
    int available() const;

    ~NamedSemaphore();
    NamedSemaphore(const NamedSemaphore&) = delete;
    NamedSemaphore& operator=(const NamedSemaphore&) = delete;

private:
    struct State;
    explicit NamedSemaphore(std::string name, int initial, int maximum);
    std::unique_ptr<State> state_;
};

// Slot helpers that accept a missing semaphore.
inline void take_slot(const std::shared_ptr<NamedSemaphore>& semaphore) {
    if (semaphore)
        semaphore->acquire();
}
inline void return_slot(const std::shared_ptr<NamedSemaphore>& semaphore) {
    if (semaphore)
        semaphore->release();
}

} // namespace platform
