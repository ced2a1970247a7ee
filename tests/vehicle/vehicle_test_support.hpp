#pragma once
// The fight hand-over of tests/vehicle/vehicle_fight.json, played in process: part sprites are
// laid on the grid in code (a grid cell per world unit, the sprite at world (column, row)) and
// the assembly is called as the fight button would call it; frames then run at 60 a second.
//
// The build camera looks along +z from (0, 0, -10), orthographic with half-height 5; the fight
// pose is (2, 3, -8) tilted 20 degrees down; sections are built at depth 4. The fight button sits
// low on a screen canvas.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "driving/camera_follow.hpp"
#include "driving/controlled_movement.hpp"
#include "editor/inventory_item_management.hpp"
#include "editor/item.hpp"
#include "editor/sprite_data.hpp"
#include "flow/game_manager.hpp"
#include "platform/data/level_data.hpp"
#include "platform/engine/engine.hpp"
#include "platform/physics/physics_body.hpp"
#include "platform/render/camera.hpp"
#include "platform/scene/json.hpp"
#include "tests/support/engine_driver.hpp"
#include "tests/support/temp_dir.hpp"
#include "vehicle/build_player.hpp"
#include "vehicle/perspective_switcher.hpp"

namespace gb::vehicletest {

inline constexpr float kBuildDepth = 4;
inline constexpr Vec2 kFightButton{540, 260};
inline const Vec3 kFightPosition{2, 3, -8};

inline Json VehicleLevelJson() {
    return Json::parse(testing::ReadBytes(std::string(GB_SOURCE_DIR) + "/tests/vehicle/vehicle_fight.json"));
}

// The component description of `type` on the level object with id `id`.
inline Json& ComponentJson(Json& level, const std::string& id, const std::string& type) {
    std::vector<Json*> stack;
    for (Json& o : level["objects"]) stack.push_back(&o);
    while (!stack.empty()) {
        Json& o = *stack.back();
        stack.pop_back();
        if (o.value("id", "") == id)
            for (Json& c : o["components"])
                if (c["type"] == type) return c;
        if (o.contains("children"))
            for (Json& child : o["children"]) stack.push_back(&child);
    }
    ADD_FAILURE() << "no " << type << " on " << id;
    static Json none;
    return none;
}

class VehicleTest : public ::testing::Test, public testing::EngineDriver {
public:
    Json level = VehicleLevelJson();
    double buildTime = 0;

    // Reads the (patched) level, creates the scene and runs its first two frames: the switcher
    // has set the build view and the canvas stands in front of the camera.
    void Boot() {
        auto loaded = LoadLevelText(level.dump(), "vehicle_fight.json", std::string(GB_SOURCE_DIR) + "/tests/vehicle");
        ASSERT_TRUE(loaded.errors.empty()) << loaded.errors.front();
        engine.reset();  // one engine at a time: each points the process log at its own
        engine = std::make_unique<Engine>(std::shared_ptr<const LevelData>(std::move(loaded.level)), nullptr);
        engine->GetLog().SetCapture(true);
        engine->LoadFirstScene();
        Frames(2);
    }
    Json& Assembly() { return ComponentJson(level, "assembly", "BuildPlayer"); }

    // A part sprite on the grid at world (x, y), last in the grid list.
    SceneObject& Lay(const std::string& item, float x, float y, const std::string& tag = "SlotItem") {
        SceneObject& sprite = S().CreateObject(item + "Sprite", S().Find("BuildCanvas/Grid"));
        const Vec3 at = sprite.Parent()->Position();
        sprite.SetPosition({x, y, at.z});
        sprite.tag = tag;
        sprite.AddComponent<SpriteData>().item.record = engine->Level().Find<Item>(item);
        Inventory().m_ItemsOnGrid.emplace_back(sprite);
        return sprite;
    }
    SceneObject& LayCore(float x = 0, float y = 0) { return Lay("core", x, y, "Player"); }

    // A tap on the fight button: the assembly runs in the release frame, whose clock is kept.
    void Build() {
        Tap(kFightButton);
        buildTime = engine->Time().time;
    }

    // The captured errors, one a line, for a failure message.
    std::string ErrorText() const {
        std::string text;
        for (const auto& line : engine->GetLog().Captured())
            if (line.level == LogLevel::Error) text += line.text + "\n";
        return text;
    }

    InventoryItemManagement& Inventory() { return *InventoryItemManagement::Instance; }
    BuildPlayer& Player() { return *S().Find("Assembly")->GetComponent<BuildPlayer>(); }
    GameManager& Referee() { return *GameManager::Instance; }
    SceneObject& CameraObject() { return *S().Find("Main Camera"); }
    Camera& MainCamera() { return *CameraObject().GetComponent<Camera>(); }
    CameraFollow& Follow() { return *CameraObject().GetComponent<CameraFollow>(); }
    PerspectiveSwitcher& Switcher() { return *CameraObject().GetComponent<PerspectiveSwitcher>(); }
    SceneObject& Holder() { return *Player().m_BuildHolder; }
    ControlledMovement& Driving() { return *Holder().GetComponent<ControlledMovement>(); }
};

}  // namespace gb::vehicletest
