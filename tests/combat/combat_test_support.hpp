#pragma once
// A level given as JSON text, loaded and run frame by frame at 60 frames a second with its log
// captured. The combat, filter and opponent tests build their small arenas on it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "flow/game_manager.hpp"
#include "platform/data/level_data.hpp"
#include "platform/engine/engine.hpp"
#include "platform/scene/json.hpp"
#include "platform/scene/scene_object.hpp"
#include "tests/support/engine_driver.hpp"

namespace gb::combattest {

class LevelTest : public ::testing::Test, public testing::EngineDriver {
public:
    // Loads `levelText` (patched by `patch` first) and runs the first frame.
    void Boot(const std::string& levelText, const std::function<void(Json&)>& patch = {}, uint64_t seed = 1) {
        Json level = Json::parse(levelText);
        if (patch) patch(level);
        auto loaded = LoadLevelText(level.dump(), "test.json", ".");
        // A level that does not load leaves nothing to test: the test stops here, reported.
        if (!loaded.errors.empty()) throw std::runtime_error("the test level did not load: " + loaded.errors.front());
        EngineOptions options;
        options.seed = seed;
        engine.reset();  // one engine at a time: each points the process log at its own
        engine = std::make_unique<Engine>(std::shared_ptr<const LevelData>(std::move(loaded.level)), nullptr, options);
        engine->GetLog().SetCapture(true);
        engine->LoadFirstScene();
        Frames();
    }
    SceneObject& Obj(const std::string& path) {
        SceneObject* o = S().Find(path);
        if (!o) ADD_FAILURE() << "no object " << path;
        return *o;
    }
    template <class T>
    T& Get(const std::string& path) {
        T* c = Obj(path).GetComponent<T>();
        if (!c) ADD_FAILURE() << "no component on " << path;
        return *c;
    }
    // Runs frames for `seconds` of game time.
    void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }
    int CountNamed(const std::string& name) {
        int n = 0;
        S().ForEachObject([&](SceneObject& o) { n += o.name == name && !o.IsMarkedForDestroy(); });
        return n;
    }
};

}  // namespace gb::combattest
