// Routine frames come from the block pools: weapons start a routine on every attack, and once the
// pools have grown that takes nothing from the heap.
#include "platform/routine/frame_routine.hpp"
#include "platform/services/block_pool.hpp"

namespace gb {

void* FrameRoutine::promise_type::operator new(std::size_t size) { return PoolAllocate(size); }

void FrameRoutine::promise_type::operator delete(void* frame, std::size_t size) noexcept { PoolFree(frame, size); }

}  // namespace gb
