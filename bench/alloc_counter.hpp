#pragma once
// Counts every heap allocation of a benchmark program: plain, nothrow, array and aligned `new`,
// and `malloc`, `calloc`, `realloc`, `aligned_alloc`, `posix_memalign` and `memalign`, so that
// what Bullet and SQLite allocate through the C allocator is seen as well. Each allocation is
// put down to whoever called the allocator: a known library (by the address of the calling
// code) or the engine (everything else: our code and the standard library working for it).
// The counter lives in bench/support/alloc_counter.cpp, linked into every benchmark program.
#include <array>
#include <cstddef>

namespace gb::bench {

enum class AllocSource : int { Engine, Bullet, Sqlite, Sdl, Count };
const char* AllocSourceName(AllocSource source);

// Allocations since the program began, of every source together or of one source.
long long Allocations();
long long Allocations(AllocSource source);

// The allocations made between construction and Take(), by source.
class AllocationWindow {
public:
    AllocationWindow();
    struct Counts {
        std::array<long long, static_cast<size_t>(AllocSource::Count)> bySource{};
        long long Total() const;
        long long Of(AllocSource s) const { return bySource[static_cast<size_t>(s)]; }
    };
    Counts Take() const;

private:
    Counts m_start;
};

}  // namespace gb::bench
