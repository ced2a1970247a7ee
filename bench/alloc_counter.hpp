#pragma once
// Counts every C++ heap allocation of the process, so that a benchmark can report how many a
// frame makes. Include it in exactly one source file of a benchmark program: it replaces the
// global operators new and delete.
#include <atomic>
#include <cstdlib>
#include <new>

// The replacement operators pair malloc with free themselves; g++ cannot see that through them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace gb::bench {
inline std::atomic<long long> g_allocations{0};
inline long long Allocations() { return g_allocations.load(std::memory_order_relaxed); }
}  // namespace gb::bench

void* operator new(std::size_t size) {
    gb::bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    gb::bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return operator new(size, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
