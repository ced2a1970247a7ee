#pragma once
#include <cstdint>

namespace gb {

// The game clock. `time` and `deltaTime` are scaled by `timeScale`; inside FixedUpdate
// `deltaTime` reads the fixed step. The clock is a double so that long runs keep their waits.
struct GameTime {
    double time = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    // A frame longer than this (a stall) advances the game by this much only.
    float maximumDeltaTime = 1.0f / 3.0f;
    int64_t frameCount = 0;
    double sceneStartTime = 0;
    double TimeSinceSceneLoad() const { return time - sceneStartTime; }
};

}  // namespace gb
