#pragma once
// Blocks of at least `size` bytes, 64-byte aligned, from per-size pools that keep freed blocks for
// the next allocation of that size. Components, scene objects, the physics world's records and
// routine frames are made from them, so that making and destroying them during play does not go
// to the heap. Under AddressSanitizer every block is a heap block of its own, so that a use after
// free is still caught. Each thread has pools of its own; a block may be freed on any thread.
#include <cstddef>

namespace gb {

inline constexpr std::size_t kBlockAlign = 64;

void* PoolAllocate(std::size_t size);
void PoolFree(void* p, std::size_t size) noexcept;

}  // namespace gb
