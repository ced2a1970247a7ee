#pragma once
// EnemyManager: on the level's first frame picks the opponent from its list of records (a given
// one for testing, else a random one), shows its picture on the build screen and creates it in
// the arena, so that it already stands there while the player builds.
#include <vector>

#include "driving/enemy_prefab.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/level_refs.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class UiImage;

class EnemyManager final : public Component {
public:
    // Configured in the level data (none has a default).
    Ref<UiImage> BuildScreenDisplayEnemyImage;
    std::vector<RecordRef<EnemyPrefab>> DifferentEnemys;
    bool SpawnSpecificEnemy = false;  // testing: spawn SpecificEnemyIndex instead of a random one
    int SpecificEnemyIndex = 0;

    void Start() override;

private:
    void SpawnEnemy(const EnemyPrefab& thePrefab);
};

}  // namespace gb
