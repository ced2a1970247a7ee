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
        if (index >= s_resolved.count) return nullptr;
        const Slot& s = s_resolved.slots[index];
        return s.generation == generation ? s.owner : nullptr;
    }

    static size_t LiveCount();

private:
    struct Slot {
        HandleOwner* owner = nullptr;
        uint32_t generation = 1;
    };
    // What a resolve reads of the table: where its slots are and how many, set wherever the
    // table grows. Plain values, initialised as constants, so that a resolve (many a frame) needs
    // no first-use check; the table itself is made on first use, before any handle is taken.
    struct Resolved {
        const Slot* slots;
        size_t count;
    };
    static constinit inline Resolved s_resolved{nullptr, 0};
    static std::vector<Slot>& Slots() {
        static std::vector<Slot> slots;
        return slots;
    }
    static std::vector<uint32_t>& FreeList() {
        static std::vector<uint32_t> free;
        return free;
    }
};

}  // namespace gb
