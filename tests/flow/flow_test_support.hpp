#pragma once
// A level with the four screens, the labels, two upgrade buttons and a progress bar, played in
// process through the pointer as a player would: presses and releases at screen positions.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "flow/canvas_manager.hpp"
#include "flow/level_bar_tracking.hpp"
#include "flow/level_manager.hpp"
#include "flow/upgrade_class.hpp"
#include "platform/data/level_data.hpp"
#include "platform/engine/engine.hpp"
#include "platform/ui/fade_group.hpp"
#include "platform/ui/text_label.hpp"
#include "platform/ui/ui_image.hpp"
#include "tests/support/engine_driver.hpp"

namespace gb::flowtest {

using testing::kFrame;
// Screen positions in the level file.
inline constexpr Vec2 kOffUi{540, 1500};
inline constexpr Vec2 kSpeedButton{240, 260};
inline constexpr Vec2 kArmourButton{840, 260};

inline std::shared_ptr<const LevelData> FlowLevel() {
    static std::shared_ptr<const LevelData> level = [] {
        auto r = LoadLevelFile(std::string(GB_SOURCE_DIR) + "/tests/scenarios/level_flow.json");
        EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors.front());
        return std::shared_ptr<const LevelData>(std::move(r.level));
    }();
    return level;
}

class FlowTest : public ::testing::Test, public testing::EngineDriver {
public:
    // Builds the engine; the store can be seeded before the first scene loads.
    void Boot(uint64_t seed = 1) {
        EngineOptions options;
        options.seed = seed;
        engine.reset();  // one engine at a time: each points the process log at its own
        engine = std::make_unique<Engine>(FlowLevel(), std::move(store), options);
        engine->GetLog().SetCapture(true);
        engine->LoadFirstScene();
    }
    void SetUp() override { store = SettingsStore::InMemory(); }

    SettingsStore& Store() { return store ? *store : engine->Store(); }
    LevelManager& Manager() { return *LevelManager::Instance; }
    std::string Text(const std::string& path) {
        SceneObject* o = S().Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->GetComponent<TextLabel>()->text : "";
    }
    FadeGroup& Fade(const std::string& path) { return *S().Find(path)->GetComponent<FadeGroup>(); }
    UpgradeClass& Upgrade(const std::string& name) {
        return *S().Find("Ui/Shop/" + name)->GetComponent<UpgradeClass>();
    }
    Rgba ButtonColour(const std::string& name) { return S().Find("Ui/Shop/" + name)->GetComponent<UiImage>()->color; }
    // Keeps the full progress bar from completing the level, so that it waits for a test's outcome.
    void NoAutoFinish() { Bar().c_AutomaticallyCallFinish = false; }
    LevelBarTracking& Bar() { return *S().Find("Level")->GetComponent<LevelBarTracking>(); }

    std::unique_ptr<SettingsStore> store;
};

inline const Rgba kCannot{0.5f, 0.5f, 0.5f, 1};
inline const Rgba kCan{0, 1, 0, 1};

}  // namespace gb::flowtest
