// The routine frames' pools: one free list per size, in 64-byte steps up to kLargestPooled,
// refilled from 16 KiB chunks that are kept for the rest of the run, never freed (the few kinds of routine a
// game has make for a few sizes, so the pools stay small). Larger frames, and every frame under
// AddressSanitizer (so that it still sees a frame used after its routine ended), go to the heap.
// One game runs per process, on one thread; each thread has pools of its own all the same.
#include <memory>
#include <new>
#include <vector>

#include "platform/routine/frame_routine.hpp"

namespace gb {

namespace {

constexpr std::size_t kStep = 64;
constexpr std::size_t kLargestPooled = 2048;
constexpr std::size_t kChunkBytes = 16 * 1024;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

struct FreeFrame {
    FreeFrame* next;
};

struct FramePool {
    FreeFrame* free = nullptr;
    char* cursor = nullptr;
    char* end = nullptr;
};

struct FramePools {
    FramePool bySize[kLargestPooled / kStep];
    std::vector<std::unique_ptr<char[]>> chunks;
};

constexpr std::size_t BlockSize(std::size_t size) { return (size + kStep - 1) / kStep * kStep; }

FramePool& PoolOf(FramePools& pools, std::size_t size) { return pools.bySize[BlockSize(size) / kStep - 1]; }

// Never freed: a routine may outlive the thread's own objects that are destroyed at its exit.
FramePools& Pools() {
    thread_local FramePools& pools = *new FramePools;
    return pools;
}

}  // namespace

void* FrameRoutine::promise_type::operator new(std::size_t size) {
    if (!kPooled || size > kLargestPooled) return ::operator new(size);
    FramePools& pools = Pools();
    FramePool& pool = PoolOf(pools, size);
    if (FreeFrame* frame = pool.free) {
        pool.free = frame->next;
        return frame;
    }
    const std::size_t block = BlockSize(size);
    if (pool.cursor == pool.end) {
        pools.chunks.push_back(std::make_unique<char[]>(kChunkBytes));
        pool.cursor = pools.chunks.back().get();
        pool.end = pool.cursor + kChunkBytes / block * block;
    }
    void* frame = pool.cursor;
    pool.cursor += block;
    return frame;
}

void FrameRoutine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    if (!kPooled || size > kLargestPooled) {
        ::operator delete(frame);
        return;
    }
    FramePool& pool = PoolOf(Pools(), size);
    pool.free = new (frame) FreeFrame{pool.free};
}

}  // namespace gb
