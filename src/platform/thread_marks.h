#pragma once

// Qt hands work and results between threads through queues and locks inside its own
// library, which ThreadSanitizer cannot see into. A hand-over of ours marks its two ends
// on an address both sides know, so that the checker sees the order Qt keeps. Without
// ThreadSanitizer the marks are nothing.

#if defined(__SANITIZE_THREAD__)
#define SITEHARVEST_THREAD_MARKS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define SITEHARVEST_THREAD_MARKS 1
#endif
#endif

#ifdef SITEHARVEST_THREAD_MARKS
#include <sanitizer/tsan_interface.h>
#endif

namespace platform {

// What the calling thread has done so far is seen by whoever marks `channel` received later.
inline void mark_handed_over([[maybe_unused]] const void* channel) {
#ifdef SITEHARVEST_THREAD_MARKS
    __tsan_release(const_cast<void*>(channel));
#endif
}

inline void mark_received([[maybe_unused]] const void* channel) {
#ifdef SITEHARVEST_THREAD_MARKS
    __tsan_acquire(const_cast<void*>(channel));
#endif
}

} // namespace platform
