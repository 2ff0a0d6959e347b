#pragma once

// The memory figures of this process that the fault-injection tests watch, one
// implementation per system (process_memory_posix.cpp, process_memory_win.cpp).

#include <cstddef>
#include <memory>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TEST_SUPPORT_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TEST_SUPPORT_SANITIZED 1
#endif
#endif

namespace test_support {

// The most resident memory the process gains between construction and gained(): earlier
// peaks do not count. Debian resets the kernel's high-water mark at the start; Windows
// cannot reset its peak working set, so a thread samples the working set meanwhile.
class PeakMemory {
public:
    PeakMemory();
    ~PeakMemory();
    PeakMemory(const PeakMemory&) = delete;
    PeakMemory& operator=(const PeakMemory&) = delete;

    std::size_t gained() const;
    // False under a sanitizer, whose allocator keeps freed memory in quarantine and maps
    // shadow memory: a peak then says nothing about the code, nor does a limit on the
    // address space.
    static constexpr bool measurable() {
#ifdef TEST_SUPPORT_SANITIZED
        return false;
#else
        return true;
#endif
    }

private:
    struct Watch;
    std::unique_ptr<Watch> watch_;
};

// Lets the process take at most `extra` bytes more than it has now, so that memory runs
// out without touching the machine's: a limit on the address space on Debian, on the
// committed memory of a job on Windows. For a death test's child only.
void limit_address_space(std::size_t extra);
// Whether the system holds the process to that limit. Wine accepts a job's memory limit
// but never enforces it.
bool memory_limit_enforced();

inline constexpr std::size_t MiB = 1024 * 1024;

} // namespace test_support
