#include "platform/memory_trim.h"

#include <malloc.h>

// AddressSanitizer and ThreadSanitizer bring allocators of their own: glibc's heap is
// then never set up, and the first malloc_trim sets it up without a lock, racing any
// other thread that trims at the same time. There is nothing of glibc's to give back.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SITEHARVEST_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SITEHARVEST_OWN_ALLOCATOR 1
#endif
#endif

namespace platform {

void trim_working_set() {
#ifndef SITEHARVEST_OWN_ALLOCATOR
    malloc_trim(0);
#endif
}

} // namespace platform
