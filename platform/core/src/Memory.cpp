#include "plat/Memory.h"

#include <cstdint>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define PLAT_OWN_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PLAT_OWN_ALLOCATOR 1
#endif

#if defined(__GLIBC__) && !defined(PLAT_OWN_ALLOCATOR)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#define PLAT_HEAP_RESERVATION 1
#endif

namespace plat {

#ifdef PLAT_HEAP_RESERVATION

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kLargest = std::size_t{1} << 30;
// The allocator's own values, set again when the reservation ends.
constexpr int kDefaultTopPad = 128 * 1024;
constexpr int kDefaultMmapThreshold = 128 * 1024;
constexpr int kLargestHeapRequest = 32 << 20; // the highest threshold the allocator takes

} // namespace

HeapReservation::HeapReservation(std::size_t bytes)
{
    if (bytes < 4 * kHugePage)
        return; // a small load gains nothing
    if (bytes > kLargest)
        bytes = kLargest;
    char* const before = static_cast<char*>(::sbrk(0));
    if (before == reinterpret_cast<char*>(-1))
        return;
    // The heap grows by `bytes` beyond the next request it cannot serve from free memory, and
    // keeps that much at its top when memory is freed.
    if (!::mallopt(M_TOP_PAD, static_cast<int>(bytes)))
        return;
    adjusted_ = true;
    // A request larger than all free memory is served from the top of the heap, which then grows.
    const std::size_t request = ::mallinfo2().fordblks + 4096;
    if (request >= static_cast<std::size_t>(kLargestHeapRequest) || !::mallopt(M_MMAP_THRESHOLD, kLargestHeapRequest))
        return;
    // The request must reach the allocator: a compiler may drop a malloc whose block is only freed
    // (clang does), and the heap would not grow. Storing the pointer into a volatile object makes
    // the block observable, so every compiler keeps the call.
    void* volatile probe = std::malloc(request);
    std::free(probe);
    char* const after = static_cast<char*>(::sbrk(0));
    const auto first = (reinterpret_cast<std::uintptr_t>(before) + kHugePage - 1) & ~(kHugePage - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(after);
    if (!probe || end < first + kHugePage)
        return;
    const std::size_t length = (end - first) & ~(kHugePage - 1);
    if (::madvise(reinterpret_cast<void*>(first), length, MADV_HUGEPAGE) == 0)
        reserved_ = length;
}

HeapReservation::~HeapReservation()
{
    if (!adjusted_)
        return;
    ::mallopt(M_TOP_PAD, kDefaultTopPad);
    ::mallopt(M_MMAP_THRESHOLD, kDefaultMmapThreshold);
}

#else

HeapReservation::HeapReservation(std::size_t) {}

HeapReservation::~HeapReservation() = default;

#endif

} // namespace plat
