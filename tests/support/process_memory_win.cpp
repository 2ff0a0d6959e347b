#include "support/process_memory.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>

namespace test_support {

namespace {

PROCESS_MEMORY_COUNTERS_EX counters() {
    PROCESS_MEMORY_COUNTERS_EX figures{};
    ::GetProcessMemoryInfo(::GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&figures), sizeof figures);
    return figures;
}

std::size_t working_set() {
    return counters().WorkingSetSize;
}

// Holds the process to `limit` bytes of committed memory; 0 lifts the limit.
bool set_job_limit(HANDLE job, std::size_t limit) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
    info.BasicLimitInformation.LimitFlags = limit ? JOB_OBJECT_LIMIT_PROCESS_MEMORY : 0;
    info.ProcessMemoryLimit = limit;
    return ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &info, sizeof info);
}

// A job holding this process; the process stays in it until it ends.
HANDLE own_job() {
    static const HANDLE job = [] {
        const HANDLE created = ::CreateJobObjectW(nullptr, nullptr);
        if (!created || !::AssignProcessToJobObject(created, ::GetCurrentProcess()))
            throw std::runtime_error("memory limit: job object");
        return created;
    }();
    return job;
}

} // namespace

struct PeakMemory::Watch {
    std::size_t start = 0;
    std::size_t peak_before = 0; // the process's peak so far, which nothing resets
    std::atomic<std::size_t> peak{0};
    std::atomic<bool> done{false};
    std::thread sampler;

    void sample() {
        const std::size_t now = working_set();
        std::size_t seen = peak.load();
        while (now > seen && !peak.compare_exchange_weak(seen, now)) {
        }
    }
};

PeakMemory::PeakMemory() : watch_(std::make_unique<Watch>()) {
    // Memory freed by earlier tests but kept by the heap would hide what this call takes
    // afresh.
    ::HeapCompact(::GetProcessHeap(), 0);
    const PROCESS_MEMORY_COUNTERS_EX now = counters();
    watch_->start = now.WorkingSetSize;
    watch_->peak_before = now.PeakWorkingSetSize;
    watch_->peak = watch_->start;
    Watch* watch = watch_.get();
    // A large body is built and copied over milliseconds, so sampling every millisecond
    // or so sees its peak to within a few pages; a peak it misses only makes the gain
    // smaller. A new peak of the whole process is exact, and gained() takes it.
    watch_->sampler = std::thread([watch] {
        while (!watch->done) {
            watch->sample();
            ::Sleep(1);
        }
    });
}

PeakMemory::~PeakMemory() {
    watch_->done = true;
    watch_->sampler.join();
}

std::size_t PeakMemory::gained() const {
    watch_->sample();
    const std::size_t process_peak = counters().PeakWorkingSetSize;
    const std::size_t peak =
        process_peak > watch_->peak_before ? std::max<std::size_t>(process_peak, watch_->peak) : watch_->peak.load();
    return peak > watch_->start ? peak - watch_->start : 0;
}

void limit_address_space(std::size_t extra) {
    if (!set_job_limit(own_job(), counters().PrivateUsage + extra))
        throw std::runtime_error("memory limit: SetInformationJobObject");
}

bool memory_limit_enforced() {
    // Asks for more than a small limit allows, then lifts the limit again.
    static const bool enforced = [] {
        constexpr std::size_t limit = 64 * MiB;
        if (!set_job_limit(own_job(), counters().PrivateUsage + limit))
            return false;
        void* block = ::VirtualAlloc(nullptr, 4 * limit, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        if (block)
            ::VirtualFree(block, 0, MEM_RELEASE);
        set_job_limit(own_job(), 0);
        return block == nullptr;
    }();
    return enforced;
}

} // namespace test_support
