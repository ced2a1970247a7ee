#pragma once
// A fight of the shipped level at a chosen size, run headless: the level's own part templates
// make two vehicles of `sections` sections each (the player's built through the level's own
// assembly, the opponent spawned by the level's opponent manager), the crossbow, glove, mace and
// flamethrower on each, fallen parts at rest beside the track, and `arrows` arrows, half stuck
// in the ground and half in flight, on top of the crossbows' own. Sections get health enough to
// outlast any run, so the fight stays the same size while every weapon keeps hitting, the damage
// numbers keep showing and the camera keeps following.
//
// The crossbow, its arrow and the damage numbers are the level's own; the bench's copy of the
// level data adds only the opponent's empty vehicle holder (with the level's damage display), which
// the level's opponent manager spawns in place of the level's prebuilt opponents.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/fight/bare_world.hpp"
#include "platform/data/level_data.hpp"
#include "platform/engine/engine.hpp"
#include "platform/scene/ref.hpp"

namespace gb::bench {

inline constexpr float kFrameSeconds = 0.02f;  // one physics step per frame

std::filesystem::path ShippedLevelFile();
// The shipped level with the bench's additions.
std::shared_ptr<const LevelData> FightLevel();

struct FightSize {
    int sections = 10;  // per side
    int arrows = 50;    // besides the crossbows' own
};

class FightScene {
public:
    explicit FightScene(FightSize size);

    // One frame of the game: the engine's whole frame at kFrameSeconds.
    void Frame() { m_engine->RunFrame(kFrameSeconds); }
    // Sends the arrows meant to be in flight up from their launch points again; they stay in
    // the air for about five seconds.
    void LaunchFlyingArrows();
    // Of the arrows meant to be in flight, how many are (a dynamic body, not stuck), and of how many.
    int ArrowsInFlight() const;
    int ArrowsMeantToFly() const { return static_cast<int>(m_flying.size()); }
    // The physics world as it stands, for a bare copy.
    BareWorldLayout DescribePhysics();
    // The engine's Bullet world, for recording the steps it takes.
    btDiscreteDynamicsWorld& Physics();

    Engine& GetEngine() { return *m_engine; }
    size_t Objects() { return m_engine->CurrentScene().ObjectCount(); }

private:
    void BuildPlayerVehicle();
    void AddSections(SceneObject& holder);
    void AddFallenParts();
    void AddArrows();
    void FollowWithCamera();

    FightSize m_size;
    int m_rows = 4, m_columns = 2;
    std::shared_ptr<const LevelData> m_level;
    std::unique_ptr<Engine> m_engine;
    Ref<SceneObject> m_player, m_opponent;
    std::vector<Ref<SceneObject>> m_flying;
};

}  // namespace gb::bench
