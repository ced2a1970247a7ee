#pragma once
// A vehicle without gravity in an empty arena, driven in process through the pointer: a body with
// ControlledMovement and WheelController, two wheels, a follow camera looking along +z from
// (0, 1, -10), a referee, an opponent stand-in that counts the moves relayed to it, and a UI
// panel of 300x300 pixels at the centre of the 1080x1920 screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "driving/camera_follow.hpp"
#include "driving/controlled_movement.hpp"
#include "driving/wheel_controller.hpp"
#include "flow/game_manager.hpp"
#include "platform/data/level_data.hpp"
#include "platform/engine/engine.hpp"
#include "platform/physics/physics_body.hpp"
#include "platform/scene/json.hpp"
#include "tests/support/engine_driver.hpp"

namespace gb::drivingtest {

// Stands in for the opponent's driving: counts the moves the referee relays to it.
class MoveProbe final : public Component {
public:
    int forward = 0, backwards = 0;
    void PlayerMovedForward() { ++forward; }
    void PlayerMovedBackwards() { ++backwards; }
};

inline constexpr Vec2 kOnPanel{540, 960};

inline const char* kDrivingLevel = R"({
  "format": 1, "scene": "driving",
  "objects": [
    { "id": "camera", "name": "Main Camera", "tag": "MainCamera", "position": [0, 1, -10],
      "components": [ { "type": "Camera", "fieldOfView": 60 },
                      { "type": "CameraFollow", "c_MovementTolorance": 0.5, "c_MinFollowSpeed": 1,
                        "c_MaxFollowSpeed": 9 } ] },
    { "name": "Referee", "components": [ { "type": "GameManager" } ] },
    { "name": "Opponent", "components": [ { "type": "MoveProbe" } ] },
    { "name": "Vehicle", "position": [-1, 1, 0],
      "components": [ { "type": "PhysicsBody", "useGravity": false }, { "type": "ControlledMovement" },
                      { "type": "WheelController" }, { "type": "BoxCollider" } ],
      "children": [ { "name": "FrontWheel", "position": [0.5, -0.5, 0], "components": [ { "type": "OnWheels" } ] },
                    { "name": "BackWheel", "position": [-0.5, -0.5, 0], "components": [ { "type": "OnWheels" } ] } ] },
    { "name": "Ui", "components": [ { "type": "Canvas" } ],
      "children": [ { "name": "Panel", "rect": { "size": [300, 300] }, "components": [ { "type": "UiImage" } ] } ] }
  ] })";

class DrivingTest : public ::testing::Test, public testing::EngineDriver {
public:
    // Builds the scene (patched by `patch` first) and runs its first frame.
    void Boot(const std::function<void(Json&)>& patch = {}, int screenWidth = 1080) {
        Json level = Json::parse(kDrivingLevel);
        if (patch) patch(level);
        auto loaded = LoadLevelText(level.dump(), "driving.json", ".");
        ASSERT_TRUE(loaded.errors.empty()) << loaded.errors.front();
        EngineOptions options;
        options.screenWidth = screenWidth;
        engine.reset();  // one engine at a time: each points the process log at its own
        engine = std::make_unique<Engine>(std::shared_ptr<const LevelData>(std::move(loaded.level)), nullptr, options);
        engine->GetLog().SetCapture(true);
        engine->LoadFirstScene();
        Frames();
    }
    SceneObject& Vehicle() { return *S().Find("Vehicle"); }
    PhysicsBody& Body() { return *Vehicle().GetComponent<PhysicsBody>(); }
    ControlledMovement& Driving() { return *Vehicle().GetComponent<ControlledMovement>(); }
    MoveProbe& Opponent() { return *S().Find("Opponent")->GetComponent<MoveProbe>(); }
    GameManager& Referee() { return *GameManager::Instance; }
    SceneObject& CameraObject() { return *S().Find("Main Camera"); }
    CameraFollow& Follow() { return *CameraObject().GetComponent<CameraFollow>(); }
};

}  // namespace gb::drivingtest
