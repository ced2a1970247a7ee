#pragma once
// An engine played frame by frame at 60 frames a second with one finger, as the UI, flow and
// editor tests drive it: each pointer call applies its event at the start of a frame and runs
// that frame. Their fixtures build the engine (each from its own level) and inherit the rest.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/engine.hpp"
#include "tests/support/log_lines.hpp"

namespace gb::testing {

inline constexpr float kFrame = 1.0f / 60;

class EngineDriver {
public:
    Scene& S() { return engine->CurrentScene(); }
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) engine->RunFrame(kFrame);
    }
    void Press(Vec2 p) {
        engine->GetInput().Press(p);
        Frames();
    }
    void Move(Vec2 p) {
        engine->GetInput().Move(p);
        Frames();
    }
    void Release(Vec2 p) {
        engine->GetInput().Release(p);
        Frames();
    }
    void Tap(Vec2 p) {
        Press(p);
        Release(p);
    }
    int Logged(const std::string& text) const { return engine->GetLog().Count(text); }
    int Errors() const { return CountErrors(engine->GetLog()); }

    std::unique_ptr<Engine> engine;
};

// An engine on an empty level (one empty scene, the default 1080x1920 screen), its log captured.
class EmptyEngineTest : public ::testing::Test, public EngineDriver {
public:
    void SetUp() override {
        engine = std::make_unique<Engine>(nullptr, nullptr);
        engine->GetLog().SetCapture(true);
        engine->LoadFirstScene();
    }
};

}  // namespace gb::testing
