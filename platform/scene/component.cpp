#include "platform/scene/component.hpp"

#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/block_pool.hpp"
#include "platform/services/game_time.hpp"
#include "platform/services/log.hpp"

namespace gb {

Component::~Component() = default;

// Components come from the block pools, 64-byte aligned as the class asks.
static_assert(alignof(Component) <= kBlockAlign);

void* Component::operator new(std::size_t size) { return PoolAllocate(size); }
void* Component::operator new(std::size_t size, std::align_val_t) { return PoolAllocate(size); }
void Component::operator delete(void* p, std::size_t size) noexcept { PoolFree(p, size); }
void Component::operator delete(void* p, std::size_t size, std::align_val_t) noexcept { PoolFree(p, size); }

void detail::BindClass(Component& component, const ClassInfo& cls) {
    component.m_class = &cls;
    component.m_hookMask = cls.hookMask;
}

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    RefreshRunnable();
    if (m_inScene) GetScene().ComponentEnabledChanged(*this);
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
    const OperationInfo* op = m_class->FindOperation(operation);
    if (!op || op->arity != 0) {
        GetLog().Error("Invoke: " + m_class->name + " has no operation \"" + std::string(operation) +
                       "\" without parameters");
        return;
    }
    GetScene().ScheduleCall(*this, *op, seconds);
}

void Component::CancelInvoke(std::string_view operation) { GetScene().CancelCalls(*this, operation); }

bool Component::IsInvoking(std::string_view operation) const { return GetScene().HasCall(*this, operation); }

}  // namespace gb
