#pragma once
// Room on the heap for a large load. A program about to build a model of some hundred megabytes
// reserves it first: the heap grows once by about that much, and the kernel is asked to back the
// new part with huge pages, so the load takes a few hundred page faults instead of tens of
// thousands. Reserved memory that is never used costs no memory. While the object lives, freed
// memory at the top of the heap is kept for the load; afterwards the allocator's usual settings
// return. Does nothing where the allocator or the kernel offers no such thing (other C
// libraries, sanitizer builds, transparent huge pages switched off).
#include <cstddef>

namespace plat {

class HeapReservation {
public:
    explicit HeapReservation(std::size_t bytes);
    ~HeapReservation();
    HeapReservation(const HeapReservation&) = delete;
    HeapReservation& operator=(const HeapReservation&) = delete;

    // The bytes made ready for huge pages (0 when nothing was done).
    std::size_t reserved() const { return reserved_; }

private:
    std::size_t reserved_ = 0;
    [[maybe_unused]] bool adjusted_ = false; // the allocator's settings were changed (unused where nothing is)
};

} // namespace plat
