#pragma once
// Shared pieces of the scene and routine tests: a record of hook calls across the whole test, a
// component that records every hook and can be told what to do in it, and an engine fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/level_data.hpp"
#include "platform/engine/engine.hpp"
#include "tests/support/log_lines.hpp"

namespace gb::test {

inline constexpr float kFrame = 1.0f / 60;

struct HookCall {
    std::string text;  // "<object name>.<hook>"
    int64_t frame = 0;
};

// One record for the whole test: hooks of components in any scene write here, so a test can
// read the order across objects, frames and reloads.
inline std::vector<HookCall>& Calls() {
    static std::vector<HookCall> calls;
    return calls;
}

inline void Record(const Scene& scene, std::string text) { Calls().push_back({std::move(text), scene.Frame()}); }

inline void Record(const Component& c, std::string_view hook) {
    Record(c.GetScene(), c.Object().name + "." + std::string(hook));
}

inline std::vector<std::string> CallTexts(int64_t frame = -1) {
    std::vector<std::string> out;
    for (const auto& c : Calls())
        if (frame < 0 || c.frame == frame) out.push_back(c.text);
    return out;
}

inline int CountCalls(std::string_view text) {
    return static_cast<int>(
        std::count_if(Calls().begin(), Calls().end(), [&](const HookCall& c) { return c.text == text; }));
}

// Frames in which `text` was recorded, in order.
inline std::vector<int64_t> FramesOf(std::string_view text) {
    std::vector<int64_t> out;
    for (const auto& c : Calls())
        if (c.text == text) out.push_back(c.frame);
    return out;
}

// Position of the first record of `text` in `frame` (the size of the record when there is none).
inline size_t IndexOf(std::string_view text, int64_t frame) {
    auto it = std::find_if(Calls().begin(), Calls().end(),
                           [&](const HookCall& c) { return c.text == text && c.frame == frame; });
    return static_cast<size_t>(it - Calls().begin());
}

// Records every hook it has; a test hands it work to do in a hook through the std::function
// members (set after AddComponent, so Awake runs none).
class ScriptedProbe : public Component {
public:
    std::function<void(ScriptedProbe&)> onStart, onUpdate, onLateUpdate, onFixedUpdate, onDestroy;

    void Awake() override { Record(*this, "Awake"); }
    void Start() override { Run("Start", onStart); }
    void Update() override { Run("Update", onUpdate); }
    void LateUpdate() override { Run("LateUpdate", onLateUpdate); }
    void FixedUpdate() override { Run("FixedUpdate", onFixedUpdate); }
    void OnDestroy() override { Run("OnDestroy", onDestroy); }

private:
    void Run(std::string_view hook, const std::function<void(ScriptedProbe&)>& fn) {
        Record(*this, hook);
        if (fn) fn(*this);
    }
};

// An engine with an empty level (or the given level text) and its log captured.
class EngineTest : public ::testing::Test {
public:
    void SetUp() override { Calls().clear(); }
    void TearDown() override { Calls().clear(); }

    void MakeEngine(std::string_view levelText = {}) {
        std::shared_ptr<const LevelData> level;
        if (!levelText.empty()) {
            auto r = LoadLevelText(levelText, "test.json", ".");
            ASSERT_TRUE(r.level) << (r.errors.empty() ? "no level" : r.errors.front());
            level = std::shared_ptr<const LevelData>(std::move(r.level));
        }
        engine = std::make_unique<Engine>(level, nullptr);
        engine->GetLog().SetCapture(true);
        engine->LoadFirstScene();
    }

    Scene& CurrentScene() { return engine->CurrentScene(); }
    void RunFrames(int count, float dt = kFrame) {
        for (int i = 0; i < count; ++i) engine->RunFrame(dt);
    }
    // Runs frames until the engine's frame counter reads `frame` (the next frame to run).
    void RunUntilFrame(int64_t frame, float dt = kFrame) {
        while (engine->Frame() < frame) engine->RunFrame(dt);
    }
    ScriptedProbe& AddProbe(const std::string& name, SceneObject* parent = nullptr) {
        return CurrentScene().CreateObject(name, parent).AddComponent<ScriptedProbe>();
    }
    int Errors() const { return testing::CountErrors(engine->GetLog()); }

    std::unique_ptr<Engine> engine;
};

// The engine on an empty level, made before each test.
class EmptySceneTest : public EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        MakeEngine();
    }
};

}  // namespace gb::test
