#include "platform/scene/component.hpp"

#include <vector>

#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/game_time.hpp"
#include "platform/services/log.hpp"

namespace gb {

Component::~Component() = default;

// --- Block pools -------------------------------------------------------------------------------
// One pool per size, in 64-byte steps up to kLargestPooled: blocks cut from 64 KiB chunks in
// order, freed blocks reused first. The chunks stay for the program's life (a level's components
// are made again on every reload, so the high-water mark is reached at once). The scene runs on
// one thread. Under AddressSanitizer every block is its own allocation, so that a use after
// free is still caught. Components, scene objects and the physics world's records use them.
namespace {
constexpr std::size_t kBlockAlign = alignof(Component);
constexpr std::size_t kLargestPooled = 1024;
constexpr std::size_t kChunkBytes = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};
struct SizePool {
    FreeBlock* free = nullptr;
    std::size_t freeCount = 0;
    char* cursor = nullptr;
    char* end = nullptr;
    // Chunks set aside by PoolReserve, not cut yet, each holding the next in its first word:
    // memory paged in only when it is used.
    FreeBlock* reserved = nullptr;
    std::size_t reservedCount = 0;
};

std::size_t BlockSize(std::size_t size) { return (size + kBlockAlign - 1) / kBlockAlign * kBlockAlign; }

SizePool& PoolOf(std::size_t size) {
    static SizePool pools[kLargestPooled / kBlockAlign];
    return pools[BlockSize(size) / kBlockAlign - 1];
}

char* AllocateChunk() {
    static std::vector<void*> chunks;  // kept reachable; never freed
    chunks.reserve(chunks.size() + 1);
    chunks.push_back(::operator new(kChunkBytes, std::align_val_t{kBlockAlign}));
    return static_cast<char*>(chunks.back());
}

void NewChunk(SizePool& pool, std::size_t block) {
    if (FreeBlock* chunk = pool.reserved) {
        pool.reserved = chunk->next;
        --pool.reservedCount;
        pool.cursor = reinterpret_cast<char*>(chunk);
    } else {
        pool.cursor = AllocateChunk();
    }
    pool.end = pool.cursor + kChunkBytes / block * block;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

}  // namespace

void* detail::PoolAllocate(std::size_t size) {
    if (!kPooled || size > kLargestPooled) return ::operator new(size, std::align_val_t{kBlockAlign});
    SizePool& pool = PoolOf(size);
    if (FreeBlock* block = pool.free) {
        pool.free = block->next;
        --pool.freeCount;
        return block;
    }
    const std::size_t block = BlockSize(size);
    if (pool.cursor == pool.end) NewChunk(pool, block);
    void* p = pool.cursor;
    pool.cursor += block;
    return p;
}

void detail::PoolFree(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (!kPooled || size > kLargestPooled) {
        ::operator delete(p, std::align_val_t{kBlockAlign});
        return;
    }
    SizePool& pool = PoolOf(size);
    pool.free = new (p) FreeBlock{pool.free};
    ++pool.freeCount;
}

void detail::PoolReserve(std::size_t size, std::size_t blocks) {
    if (!kPooled || size > kLargestPooled) return;
    SizePool& pool = PoolOf(size);
    const std::size_t block = BlockSize(size);
    const std::size_t perChunk = kChunkBytes / block;
    std::size_t available = pool.freeCount + static_cast<std::size_t>(pool.end - pool.cursor) / block +
                            pool.reservedCount * perChunk;
    for (; available < blocks; available += perChunk) {
        pool.reserved = new (AllocateChunk()) FreeBlock{pool.reserved};
        ++pool.reservedCount;
    }
}

void* Component::operator new(std::size_t size) { return detail::PoolAllocate(size); }
void* Component::operator new(std::size_t size, std::align_val_t) { return detail::PoolAllocate(size); }
void Component::operator delete(void* p, std::size_t size) noexcept { detail::PoolFree(p, size); }
void Component::operator delete(void* p, std::size_t size, std::align_val_t) noexcept { detail::PoolFree(p, size); }

void detail::BindClass(Component& component, const ClassInfo& cls) {
    component.m_class = &cls;
    component.m_hookMask = cls.hookMask;
}

const ClassInfo& Component::Class() const { return static_cast<const ClassInfo&>(*m_class); }

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    RefreshRunnable();
    if (m_inScene) GetScene().ComponentEnabledChanged(*this);
}

void Component::SetUpdating(bool on) {
    if (m_updating == on) return;
    m_updating = on;
    if (m_inScene) GetScene().UpdatingChanged(*this);
}

void Component::RefreshRunnable() { m_runnable = m_started && m_enabled && m_object && m_object->ActiveInHierarchy(); }

bool Component::IsActiveAndEnabled() const { return m_enabled && m_object && m_object->ActiveInHierarchy(); }

Scene& Component::GetScene() const { return m_object->GetScene(); }
Log& Component::GetLog() const { return *GetScene().GetServices().log; }
Random& Component::GetRandom() const { return *GetScene().GetServices().random; }
SettingsStore& Component::Store() const { return *GetScene().GetServices().store; }
Analytics& Component::GetAnalytics() const { return *GetScene().GetServices().analytics; }
Input& Component::GetInput() const { return *GetScene().GetServices().input; }
const GameTime& Component::Time() const { return GetScene().Time(); }

RoutineId Component::StartRoutine(FrameRoutine routine) {
    if (!m_inScene || !m_object->ActiveInHierarchy()) {
        GetLog().Warning("StartRoutine: " + m_object->Path() + " is inactive; the routine does not start");
        return 0;
    }
    if (m_dead) {
        // The sweep removing this component has stopped its routines; a new one would outlive it.
        GetLog().Warning("StartRoutine: a component of " + m_object->Path() +
                         " is being destroyed; the routine does not start");
        return 0;
    }
    Scene& scene = GetScene();
    return scene.Routines().Start(*this, std::move(routine), scene.Frame(), scene.Time().time);
}

void Component::StopRoutine(RoutineId id) { GetScene().Routines().Stop(id); }

void Component::StopAllRoutines() { GetScene().Routines().StopOwner(*this); }

void Component::Invoke(std::string_view operation, float seconds) {
    const OperationInfo* op = Class().FindOperation(operation);
    if (!op || op->arity != 0) {
        GetLog().Error("Invoke: " + Class().name + " has no operation \"" + std::string(operation) +
                       "\" without parameters");
        return;
    }
    GetScene().ScheduleCall(*this, *op, seconds);
}

void Component::CancelInvoke(std::string_view operation) { GetScene().CancelCalls(*this, operation); }

bool Component::IsInvoking(std::string_view operation) const { return GetScene().HasCall(*this, operation); }

}  // namespace gb
