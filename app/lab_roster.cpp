/*
 * Searches the level's scene objects for the first component of a wanted type, then either copies
 * out the choices it offers or sets its spawn switch. ReadLabRoster and ForceOpponent use the same
 * search, so the opponents reported and the opponent forced belong to the same EnemyManager.
 */
#include "app/lab_roster.hpp"

#include "driving/enemy_manager.hpp"
#include "editor/components_settings.hpp"
#include "platform/data/level_data.hpp"

namespace gb {

namespace {

// The first prototype of class C among the level's own objects (not its templates).
template <class C>
C* FindPrototype(const LevelData& level) {
    for (const ObjectProto& object : level.sceneData.objects)
        for (const ProtoComponent& component : object.components)
            if (auto* found = dynamic_cast<C*>(component.instance.get())) return found;
    return nullptr;
}

}  // namespace

LabRoster ReadLabRoster(const LevelData& level) {
    LabRoster roster;
    if (const EnemyManager* enemies = FindPrototype<EnemyManager>(level)) {
        roster.hasEnemyManager = true;
        // A null entry keeps its place as an empty id, so positions in opponents match those in
        // DifferentEnemys.
        for (const auto& enemy : enemies->DifferentEnemys) roster.opponents.push_back(enemy ? enemy->recordId : "");
    }
    if (const ComponentsSettings* settings = FindPrototype<ComponentsSettings>(level)) {
        for (const auto& preset : settings->DifferentPresets) roster.presets.push_back(preset ? preset->recordId : "");
        roster.hasPresets = !roster.presets.empty();
        roster.minBudgetMultiplier = settings->c_MinBudgetMultiplier;
        roster.maxBudgetMultiplier = settings->c_MaxBudgetMultiplier;
    }
    return roster;
}

bool ForceOpponent(LevelData& level, int index) {
    EnemyManager* enemies = FindPrototype<EnemyManager>(level);
    if (!enemies) return false;
    enemies->SpawnSpecificEnemy = true;
    // The index is stored as given; comparing it with the roster's opponents is the caller's part.
    enemies->SpecificEnemyIndex = index;
    return true;
}

}  // namespace gb
