#pragma once
// LabRoster: what a level offers a fight, read from its data before it runs: the opponents its
// EnemyManager lists, the presets its ComponentsSettings draws from and the range of the budget
// multiplier. `sim --opponent` checks its index against it and forces the choice on the level's
// EnemyManager; the lab spreads its fights over it.
#include <string>
#include <vector>

namespace gb {

class EnemyManager;
class LevelData;

struct LabRoster {
    std::vector<std::string> opponents;  // EnemyPrefab record ids, in the EnemyManager's order
    std::vector<std::string> presets;    // InventoryPreset record ids, in ComponentsSettings' order
    float minBudgetMultiplier = 0;
    float maxBudgetMultiplier = 0;
    bool hasEnemyManager = false;
    bool hasPresets = false;  // a ComponentsSettings with at least one preset
};

LabRoster ReadLabRoster(const LevelData& level);

// Makes every creation of the level's scene fight opponent `index` (the level's EnemyManager's
// own testing switch). False when the level has no EnemyManager.
bool ForceOpponent(LevelData& level, int index);

}  // namespace gb
