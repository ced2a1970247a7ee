#include "platform/scene/handle_table.hpp"

#include <cassert>

namespace gb {

void HandleTable::Acquire(HandleOwner& owner) {
    assert(owner.m_handleGeneration == 0 && "an owner takes one handle");
    auto& slots = Slots();
    auto& free = FreeList();
    uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.push_back({});
        s_resolved = {slots.data(), slots.size()};  // before anything below can throw
        // Room for every slot in the free list, so that Release never allocates: it runs while
        // scenes are torn down, also when an exception unwinds the engine.
        free.reserve(slots.capacity());
    }
    slots[index].owner = &owner;
    owner.m_handleIndex = index;
    owner.m_handleGeneration = slots[index].generation;
}

void HandleTable::Reserve(size_t handles) {
    if (Slots().capacity() >= handles) return;
    Slots().reserve(handles);
    s_resolved.slots = Slots().data();
    FreeList().reserve(Slots().capacity());
}

void HandleTable::Release(HandleOwner& owner) noexcept {
    if (owner.m_handleGeneration == 0) return;
    auto& s = Slots()[owner.m_handleIndex];
    assert(s.owner == &owner);
    s.owner = nullptr;
    s.generation = s.generation + 1 >= kFirstReservedGeneration ? 1 : s.generation + 1;
    FreeList().push_back(owner.m_handleIndex);
    owner.m_handleGeneration = 0;
}

size_t HandleTable::LiveCount() { return Slots().size() - FreeList().size(); }

}  // namespace gb
