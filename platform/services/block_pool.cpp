#include "platform/services/block_pool.hpp"

#include <new>
#include <vector>

namespace gb {

// One pool per size, in 64-byte steps up to kLargestPooled: blocks cut from 64 KiB chunks in
// order, freed blocks reused first. The chunks stay for the program's life (a level's objects
// are made again on every reload, so the high-water mark is reached at once, and a routine may
// outlive the objects of its thread that are destroyed at the thread's exit).
namespace {
constexpr std::size_t kLargestPooled = 2048;
constexpr std::size_t kChunkBytes = 64 * 1024;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

struct FreeBlock {
    FreeBlock* next;
};
struct SizePool {
    FreeBlock* free = nullptr;
    char* cursor = nullptr;
    char* end = nullptr;
};
struct Pools {
    SizePool bySize[kLargestPooled / kBlockAlign];
    std::vector<void*> chunks;  // kept reachable; never freed
};

constexpr std::size_t BlockSize(std::size_t size) { return (size + kBlockAlign - 1) / kBlockAlign * kBlockAlign; }

Pools& ThreadPools() {
    thread_local Pools& pools = *new Pools;  // never freed, as its chunks
    return pools;
}

SizePool& PoolOf(Pools& pools, std::size_t size) { return pools.bySize[BlockSize(size) / kBlockAlign - 1]; }
}  // namespace

void* PoolAllocate(std::size_t size) {
    if (!kPooled || size > kLargestPooled) return ::operator new(size, std::align_val_t{kBlockAlign});
    Pools& pools = ThreadPools();
    SizePool& pool = PoolOf(pools, size);
    if (FreeBlock* block = pool.free) {
        pool.free = block->next;
        return block;
    }
    const std::size_t block = BlockSize(size);
    if (pool.cursor == pool.end) {
        pools.chunks.reserve(pools.chunks.size() + 1);
        pool.cursor = static_cast<char*>(::operator new(kChunkBytes, std::align_val_t{kBlockAlign}));
        pools.chunks.push_back(pool.cursor);
        pool.end = pool.cursor + kChunkBytes / block * block;
    }
    void* p = pool.cursor;
    pool.cursor += block;
    return p;
}

void PoolFree(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (!kPooled || size > kLargestPooled) {
        ::operator delete(p, std::align_val_t{kBlockAlign});
        return;
    }
    SizePool& pool = PoolOf(ThreadPools(), size);
    pool.free = new (p) FreeBlock{pool.free};
}

}  // namespace gb
