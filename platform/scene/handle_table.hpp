#pragma once
// Generation-checked handles for scene objects and components. A handle is an index into one
// process-wide slot table plus the generation the slot had when the target took it; releasing a
// slot bumps its generation, so every handle to the old target reads empty from then on.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gb {

class HandleOwner {
public:
    uint32_t HandleIndex() const { return m_handleIndex; }
    uint32_t HandleGeneration() const { return m_handleGeneration; }

protected:
    HandleOwner() = default;
    ~HandleOwner() = default;
    // Copies never share a handle: a copy gets its own when it enters a scene.
    HandleOwner(const HandleOwner&) {}
    HandleOwner& operator=(const HandleOwner&) { return *this; }

private:
    friend class HandleTable;
    uint32_t m_handleIndex = 0;
    uint32_t m_handleGeneration = 0;  // 0: holds no handle
};

class HandleTable {
public:
    // Generations at and above this value never name a live slot; references inside level-data
    // prototypes use them to point at prototype objects until an instance remaps them.
    static constexpr uint32_t kFirstReservedGeneration = 0xFFFFFFF0u;

    static void Acquire(HandleOwner& owner);
    static void Release(HandleOwner& owner) noexcept;  // never allocates
    // Room for this many handles in all, so that taking them does not go to the heap.
    static void Reserve(size_t handles);

    static HandleOwner* Resolve(uint32_t index, uint32_t generation) {
        auto& slots = Slots();
        if (index >= slots.size()) return nullptr;
        const Slot& s = slots[index];
        return s.generation == generation ? s.owner : nullptr;
    }

    static size_t LiveCount();

private:
    struct Slot {
        HandleOwner* owner = nullptr;
        uint32_t generation = 1;
    };
    // Initialised as constants, before any code runs: a resolve needs no first-use check, and
    // the tables outlive every object whose destructor releases a handle at exit.
    static constinit inline std::vector<Slot> s_slots;
    static constinit inline std::vector<uint32_t> s_free;
    static std::vector<Slot>& Slots() { return s_slots; }
    static std::vector<uint32_t>& FreeList() { return s_free; }
};

}  // namespace gb
