#pragma once
// TimedSpawner: makes instances of a template on a timer, each at the spawner's pose plus a
// random offset within `spread`, optionally destroying each after `lifetime` seconds. A level
// author's tool for effects and props; it runs in scaled time.
#include "platform/scene/level_refs.hpp"
#include "platform/math/math_types.hpp"
#include "platform/scene/component.hpp"

namespace gb {

class TimedSpawner final : public Component {
public:
    // Configured in the level data.
    TemplateRef spawnTemplate;
    float interval = 1;
    int count = 0;  // 0: no limit
    Vec3 spread{0, 0, 0};
    float lifetime = 0;       // 0: instances stay
    bool asChildren = false;  // instances go under the spawner instead of the scene root
    // Runtime.
    int m_spawned = 0;

    void Start() override;

private:
    FrameRoutine SpawnCycle();
    void SpawnOne();
};

}  // namespace gb
