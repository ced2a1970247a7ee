/*
 * Settles on one record of DifferentEnemys when the level starts and passes it to SpawnEnemy,
 * which sets the build-screen picture first and then creates the vehicle from the record's
 * template. An empty list or a missing template is logged as an error and leaves the arena without
 * an opponent.
 */
#include "driving/enemy_manager.hpp"

#include <string>

#include "platform/scene/class_registry.hpp"
#include "platform/scene/object_template.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/log.hpp"
#include "platform/services/random.hpp"
#include "platform/ui/ui_image.hpp"

namespace gb {

GB_REGISTER_COMPONENT(EnemyManager) {
    cls.Field("BuildScreenDisplayEnemyImage", &EnemyManager::BuildScreenDisplayEnemyImage);
    cls.Field("DifferentEnemys", &EnemyManager::DifferentEnemys);
    cls.Field("SpawnSpecificEnemy", &EnemyManager::SpawnSpecificEnemy);
    cls.Field("SpecificEnemyIndex", &EnemyManager::SpecificEnemyIndex);
}

void EnemyManager::Start() {
    const int count = static_cast<int>(DifferentEnemys.size());
    if (count == 0) {
        GetLog().Error("There are no enemys to fight!");
        return;
    }
    // An index outside the list falls back to the random choice.
    const bool specific = SpawnSpecificEnemy && SpecificEnemyIndex >= 0 && SpecificEnemyIndex < count;
    // With three records, a SpecificEnemyIndex of 0 to 2 is taken as it is, while 3 or -1 fails
    // the check above and the draw decides.
    const int index = specific ? SpecificEnemyIndex : GetRandom().Range(0, count);
    const RecordRef<EnemyPrefab>& chosen = DifferentEnemys[static_cast<size_t>(index)];
    if (!chosen) return;
    // Which opponent this fight has, for whoever reads the run's log (the balance lab does).
    GetLog().Info("opponent: " + std::to_string(index) + " " + chosen->recordId);
    SpawnEnemy(*chosen);
}

void EnemyManager::SpawnEnemy(const EnemyPrefab& thePrefab) {
    if (BuildScreenDisplayEnemyImage) BuildScreenDisplayEnemyImage->sprite = thePrefab.GetStartScreenDisplaySprite();
    const TemplateRef vehicle = thePrefab.GetEnemyObjectPrefab();
    if (!vehicle || vehicle.tmpl->objects.empty()) {
        GetLog().Error("EnemyManager: the opponent '" + thePrefab.recordId + "' has no vehicle template to create");
        return;
    }
    // The record settles the position, but the rotation comes from the template's root; the check
    // for an empty object list above is what makes front() valid.
    GetScene().Instantiate(*vehicle, thePrefab.GetPosition(), vehicle.tmpl->objects.front().rotation);
}

}  // namespace gb
