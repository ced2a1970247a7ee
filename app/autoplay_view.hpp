#pragma once
// AutoplayView: what the autoplay player sees of a level scene, read from its components and
// mapped to screen pixels, as a person reads the screen before moving a finger. It only reads:
// nothing here calls an operation of the game or changes the scene.
#include <optional>
#include <string>
#include <vector>

#include "platform/math/math_types.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class Scene;
class SceneObject;
class ItemSlot;

// A stack with a part waiting on it.
struct StackSight {
    int index = 0;        // the stack's place in the row, 0 = leftmost
    std::string part;     // the part's catalogue id ("wheel")
    int price = 0;
    Ref<SceneObject> sprite;
    Vec2 screen{0, 0};    // where to put the finger to pick it up
};

// A free grid tile beside the core or beside a placed part.
struct CellSight {
    int column = 0;
    int row = 0;
    Ref<ItemSlot> slot;
    Vec2 screen{0, 0};
};

// The budget display: the budget of the attempt and what the parts taken cost.
struct BudgetSight {
    bool shown = false;  // the level has a budget
    float limit = 0;
    float spend = 0;
};
BudgetSight LookAtBudget(const Scene& scene);

struct BuildSight {
    bool hasGrid = false;        // the level has an inventory and a build grid
    std::vector<StackSight> stacks;
    std::vector<CellSight> freeCells;
    int placedParts = 0;         // parts on the grid besides the core
    BudgetSight budget;
};

// The stacks, the free tiles next to the build and the budget, as they stand now.
BuildSight LookAtBuild(const Scene& scene);

// The centre of a UI object on the screen, when it is drawn under a canvas and is the topmost
// pointer target there (or its descendant is): the point a press on it would reach.
std::optional<Vec2> PressablePoint(const Scene& scene, const SceneObject& object);

// Screen points on a coarse grid, top rows first, away from the very edge: where a finger might
// tap. Whether a tap there meets the UI is IsOffTheUi's to say: a hit test walks the whole UI, so
// the caller tests the few it means to use.
std::vector<Vec2> TapCandidates(const Scene& scene);
bool IsOffTheUi(const Scene& scene, Vec2 point);

// The level's flow, as its screens show it.
struct FlowSight {
    bool hasLevel = false;       // a level manager exists
    bool waitingToStart = false; // the start screen still waits for a tap
    bool outcome = false;        // the level was completed or failed
    bool completed = false;
    bool restartArmed = false;   // a tap now restarts the level
};
FlowSight LookAtFlow(const Scene& scene);

// The fight as far as the player can tell: whether the vehicle has been built, whether it can be
// driven yet (the camera has arrived), where it stands and whether an opponent is there to fight.
struct FightSight {
    bool built = false;
    bool canDrive = false;
    bool hasOpponent = false;
    float vehicleX = 0;
    float deadZone = 0;  // pixels a drag must travel for one push
};
FightSight LookAtFight(const Scene& scene);

// The fight button when it is shown and bound to something a press would do; empty otherwise.
// `shown` tells whether it is shown at all.
std::optional<Vec2> FightButtonPoint(const Scene& scene, bool& shown);

}  // namespace gb
