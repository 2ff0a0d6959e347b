#include "support/process_memory.h"

#include <fstream>
#include <malloc.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/resource.h>

namespace test_support {

namespace {

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"); the kernel gives kB.
std::size_t status_bytes(std::string_view field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
            return std::stoull(line.substr(field.size() + 1)) * 1024;
    throw std::runtime_error("no " + std::string(field) + " in /proc/self/status");
}

} // namespace

struct PeakMemory::Watch {
    std::size_t start = 0;
};

PeakMemory::PeakMemory() : watch_(std::make_unique<Watch>()) {
    // A fixed threshold keeps big blocks mapped on their own and unmapped when freed; the
    // allocator's own moving threshold would keep some in its heap, so a run's peak
    // would depend on what earlier allocations left behind.
    ::mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // Memory freed by earlier tests but kept by the allocator would hide what this call
    // takes afresh.
    ::malloc_trim(0);
    // "5" resets the high-water mark to the current resident size.
    std::ofstream("/proc/self/clear_refs") << "5";
    watch_->start = status_bytes("VmRSS");
}

PeakMemory::~PeakMemory() = default;

std::size_t PeakMemory::gained() const {
    const std::size_t peak = status_bytes("VmHWM");
    return peak > watch_->start ? peak - watch_->start : 0;
}

void limit_address_space(std::size_t extra) {
    const rlimit limit{status_bytes("VmSize") + extra, RLIM_INFINITY};
    if (::setrlimit(RLIMIT_AS, &limit) != 0)
        throw std::runtime_error("setrlimit");
}

bool memory_limit_enforced() {
    return true;
}

} // namespace test_support
