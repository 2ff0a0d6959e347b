#include "platform/named_semaphore.h"

#include <condition_variable>
#include <mutex>
#include <unordered_map>

namespace platform {

struct NamedSemaphore::State {
    std::string name;
    int maximum = 0;
    mutable std::mutex mutex;
    std::condition_variable freed;
    int count = 0;
};

namespace {

// Names open in this process. Entries are weak: a semaphore lives as long as its
// holders, as a system semaphore lives as long as its handles.
struct Registry {
    std::mutex mutex;
    std::unordered_map<std::string, std::weak_ptr<NamedSemaphore>> open;
};

Registry& registry() {
    // Never destroyed: detached threads may still release their pointers at exit.
    static Registry* instance = new Registry;
    return *instance;
}

} // namespace

std::shared_ptr<NamedSemaphore> NamedSemaphore::open(const std::string& name, int initial, int maximum) {
    Registry& names = registry();
    std::lock_guard guard(names.mutex);
    if (auto it = names.open.find(name); it != names.open.end()) {
        if (auto existing = it->second.lock())
            return existing;
    }
    // As the system call: the counts must be 1 or more and the initial count within the maximum.
    if (initial < 1 || maximum < 1 || initial > maximum)
        return nullptr;
    std::shared_ptr<NamedSemaphore> created(new NamedSemaphore(name, initial, maximum));
    names.open[name] = created;
    return created;
}

NamedSemaphore::NamedSemaphore(std::string name, int initial, int maximum) : state_(std::make_unique<State>()) {
    state_->name = std::move(name);
    state_->maximum = maximum;
    state_->count = initial;
}

NamedSemaphore::~NamedSemaphore() {
    Registry& names = registry();
    std::lock_guard guard(names.mutex);
    // The name may already belong to a newer semaphore opened after this one's last holder let go.
    if (auto it = names.open.find(state_->name); it != names.open.end() && it->second.expired())
        names.open.erase(it);
}

void NamedSemaphore::acquire() {
    std::unique_lock lock(state_->mutex);
    state_->freed.wait(lock, [this] { return state_->count > 0; });
    --state_->count;
}

void NamedSemaphore::release() {
    {
        std::lock_guard guard(state_->mutex);
        if (state_->count >= state_->maximum)
            return;
        ++state_->count;
    }
    state_->freed.notify_one();
}

int NamedSemaphore::available() const {
    std::lock_guard guard(state_->mutex);
    return state_->count;
}

} // namespace platform
