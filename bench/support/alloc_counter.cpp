// The allocation counter behind bench/alloc_counter.hpp. It replaces the global operators new
// and delete and, outside the sanitizer build, the C allocator's entry points, forwarding them
// to glibc's own functions. Under AddressSanitizer the C entry points belong to the sanitizer,
// so only `new` is counted there (the benchmarks are measured in the release build).
#include "bench/alloc_counter.hpp"

#include <link.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

// The replacement operators pair the C allocator with free themselves; g++ cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#if defined(__SANITIZE_ADDRESS__)
#define GB_COUNT_C_ALLOCATOR 0
#else
#define GB_COUNT_C_ALLOCATOR 1
extern "C" {
// Calling plain malloc here would reach the replacement further down. These names avoid that
// recursion, and keep one operator new from being counted a second time as a malloc.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}
#endif

namespace gb::bench {
namespace {

constexpr size_t kSources = static_cast<size_t>(AllocSource::Count);
std::atomic<long long> g_counts[kSources];

// Executable code of the libraries told apart, found once the program has loaded them.
struct CodeRange {
    uintptr_t begin, end;
    AllocSource source;
};
constexpr int kMaxRanges = 32;
CodeRange g_ranges[kMaxRanges];
std::atomic<int> g_rangeCount{0};
// The span all the ranges lie in: a caller outside it (the program's own code, most callers) is
// told at once, so that the count costs the allocations it watches next to nothing.
uintptr_t g_lowest = UINTPTR_MAX, g_highest = 0;

// The match is on any part of the load path, so directories and version suffixes do not matter.
// Engine doubles as the answer for everything unrecognised, which AddLibraryRanges takes as the
// sign to skip the object.
AllocSource SourceOfLibrary(const char* path) {
    if (std::strstr(path, "libBullet") || std::strstr(path, "libLinearMath")) return AllocSource::Bullet;
    if (std::strstr(path, "libsqlite3")) return AllocSource::Sqlite;
    if (std::strstr(path, "libSDL2")) return AllocSource::Sdl;
    return AllocSource::Engine;
}

// dl_iterate_phdr calls this for each object loaded at that moment, and returning 0 keeps the walk
// going. The walk is made once, so a library opened later has no range of its own.
int AddLibraryRanges(dl_phdr_info* info, size_t, void*) {
    const AllocSource source = SourceOfLibrary(info->dlpi_name ? info->dlpi_name : "");
    if (source == AllocSource::Engine) return 0;
    int count = g_rangeCount.load(std::memory_order_relaxed);
    // Segments that no longer fit in the table are dropped, and calls from them count as Engine.
    for (int i = 0; i < info->dlpi_phnum && count < kMaxRanges; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        // A return address lies in executable code, so data segments would only use up table
        // slots.
        if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X)) continue;
        // p_vaddr is relative to the load address: with dlpi_addr 0x7f0000000000 and p_vaddr
        // 0x1000 the range begins at 0x7f0000001000.
        const uintptr_t begin = info->dlpi_addr + ph.p_vaddr;
        g_ranges[count++] = {begin, begin + ph.p_memsz, source};
        g_lowest = std::min(g_lowest, begin);
        g_highest = std::max(g_highest, begin + ph.p_memsz);
    }
    // Stored last, with release, to pair with the acquire load in Count: a thread that sees the
    // new count also sees the filled entries and the bounds.
    g_rangeCount.store(count, std::memory_order_release);
    return 0;
}

// Runs before any other static initialiser: the libraries are loaded by then.
__attribute__((constructor(101))) void FindLibraries() { dl_iterate_phdr(AddLibraryRanges, nullptr); }

inline void Count(const void* caller) {
    AllocSource source = AllocSource::Engine;
    const auto at = reinterpret_cast<uintptr_t>(caller);
    const int count = g_rangeCount.load(std::memory_order_acquire);
    // Until FindLibraries has run, the bounds are UINTPTR_MAX and 0, so every caller leaves here
    // as Engine.
    if (at < g_lowest || at >= g_highest) {
        g_counts[static_cast<size_t>(source)].fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // The span can have gaps between the ranges; an address in a gap matches nothing and stays
    // Engine.
    for (int i = 0; i < count; ++i) {
        if (at >= g_ranges[i].begin && at < g_ranges[i].end) {
            source = g_ranges[i].source;
            break;
        }
    }
    g_counts[static_cast<size_t>(source)].fetch_add(1, std::memory_order_relaxed);
}

inline void* RawAlloc(size_t size) {
#if GB_COUNT_C_ALLOCATOR
    // operator new must give a non-null pointer even for zero bytes, while malloc(0) may return
    // null, which the throwing operators would take for exhaustion.
    return __libc_malloc(size ? size : 1);
#else
    return std::malloc(size ? size : 1);
#endif
}

inline void* RawAlignedAlloc(size_t size, size_t alignment) {
#if GB_COUNT_C_ALLOCATOR
    return __libc_memalign(alignment, size ? size : 1);
#else
    // The size is rounded up to a multiple of the alignment, as C11 asked of aligned_alloc: 20
    // bytes at alignment 16 become 35 / 16 * 16 = 32.
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
#endif
}

}  // namespace

const char* AllocSourceName(AllocSource source) {
    switch (source) {
    case AllocSource::Engine: return "engine";
    case AllocSource::Bullet: return "Bullet";
    case AllocSource::Sqlite: return "SQLite";
    case AllocSource::Sdl: return "SDL";
    case AllocSource::Count: break;
    }
    return "?";
}

// `source` must not be Count, which would index one past the end of the array.
long long Allocations(AllocSource source) {
    return g_counts[static_cast<size_t>(source)].load(std::memory_order_relaxed);
}

long long Allocations() {
    long long total = 0;
    for (const auto& c : g_counts) total += c.load(std::memory_order_relaxed);
    return total;
}

long long AllocationWindow::Counts::Total() const {
    long long total = 0;
    for (long long c : bySource) total += c;
    return total;
}

// The global counters are never reset. A window keeps their values at its start and Take subtracts
// them, so windows may overlap, and repeated calls to Take give running totals from the same
// start.
AllocationWindow::AllocationWindow() {
    for (size_t i = 0; i < kSources; ++i) m_start.bySource[i] = Allocations(static_cast<AllocSource>(i));
}

AllocationWindow::Counts AllocationWindow::Take() const {
    Counts now;
    for (size_t i = 0; i < kSources; ++i)
        now.bySource[i] = Allocations(static_cast<AllocSource>(i)) - m_start.bySource[i];
    return now;
}

}  // namespace gb::bench

using gb::bench::Count;
using gb::bench::RawAlignedAlloc;
using gb::bench::RawAlloc;

// A macro because it has to expand in the entry point itself: in a helper function, frame 0 would
// lead back to the entry point instead of to the code that asked for memory.
#define GB_CALLER __builtin_return_address(0)

void* operator new(std::size_t size) {
    // Counted before the attempt, so a request that fails is included.
    Count(GB_CALLER);
    if (void* p = RawAlloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    Count(GB_CALLER);
    if (void* p = RawAlloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    Count(GB_CALLER);
    return RawAlloc(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    Count(GB_CALLER);
    return RawAlloc(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
    Count(GB_CALLER);
    if (void* p = RawAlignedAlloc(size, static_cast<size_t>(align))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
    Count(GB_CALLER);
    if (void* p = RawAlignedAlloc(size, static_cast<size_t>(align))) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    Count(GB_CALLER);
    return RawAlignedAlloc(size, static_cast<size_t>(align));
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    Count(GB_CALLER);
    return RawAlignedAlloc(size, static_cast<size_t>(align));
}
// free takes plain and aligned blocks alike, so the size and alignment arguments are ignored.
// Releases leave the counters alone.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

#if GB_COUNT_C_ALLOCATOR
// free() is glibc's own: these hand out glibc's blocks unchanged.
extern "C" {
void* malloc(size_t size) {
    Count(GB_CALLER);
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    Count(GB_CALLER);
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
    Count(GB_CALLER);
    return __libc_realloc(p, size);
}
void* memalign(size_t alignment, size_t size) {
    Count(GB_CALLER);
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    Count(GB_CALLER);
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    // The alignment must be a multiple of the pointer size and a power of two: with 8-byte
    // pointers 24 passes the first test, but 24 & 23 is 16, so it gives EINVAL. Such calls return
    // uncounted.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    Count(GB_CALLER);
    void* p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
}
#endif
