/*
 * Makes copies of a template at a steady interval. Start launches a routine that alternates a wait
 * with one spawn until the count is reached; each spawn draws an offset, places the instance and,
 * when a lifetime is set, schedules its destruction. The routine and the spawn step share
 * m_spawned, which is registered with the authored fields but in a runtime role.
 */
#include "platform/scene/timed_spawner.hpp"

#include "platform/scene/class_registry.hpp"
#include "platform/scene/level_check.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/log.hpp"
#include "platform/services/random.hpp"

namespace gb {

namespace {
void CheckSpawner(const TimedSpawner& spawner, LevelCheck& check) {
    check.AtMost("count", spawner.count, static_cast<int64_t>(Scene::kMaxLiveObjects), "spawns");
}
}  // namespace

GB_REGISTER_COMPONENT(TimedSpawner) {
    cls.Validate(&CheckSpawner);
    cls.Field("template", &TimedSpawner::spawnTemplate);
    cls.Field("interval", &TimedSpawner::interval);
    cls.Field("count", &TimedSpawner::count);
    cls.Field("spread", &TimedSpawner::spread);
    cls.Field("lifetime", &TimedSpawner::lifetime);
    cls.Field("asChildren", &TimedSpawner::asChildren);
    cls.Field("m_spawned", &TimedSpawner::m_spawned, FieldRole::Runtime);
}

void TimedSpawner::Start() {
    if (!spawnTemplate) {
        GetLog().Warning("TimedSpawner on " + Object().Path() + " has no template; it spawns nothing");
        return;
    }
    StartRoutine(SpawnCycle());
}

FrameRoutine TimedSpawner::SpawnCycle() {
    // The wait comes before the spawn, so with interval 2 and count 3 instances appear about 2, 4
    // and 6 seconds after Start, and then the routine ends. A negative count means no limit, as
    // zero does.
    while (count <= 0 || m_spawned < count) {
        co_await WaitSeconds{interval};
        SpawnOne();
    }
}

void TimedSpawner::SpawnOne() {
    Random& random = GetRandom();
    // Draw x, then y, then z, so a run is the same on every platform.
    const float x = random.Range(-spread.x, spread.x);
    const float y = random.Range(-spread.y, spread.y);
    const float z = random.Range(-spread.z, spread.z);
    SceneObject& instance = GetScene().Instantiate(*spawnTemplate, Object().Position() + Vec3{x, y, z},
                                                   Object().Rotation(), asChildren ? &Object() : nullptr);
    ++m_spawned;
    if (lifetime > 0) GetScene().Destroy(instance, lifetime);
}

}  // namespace gb
