#pragma once
// Engine: owns the services and the current scene, and runs frames in frame order:
//   1 input (fed before the frame)  2 fixed steps  3 UI events  4 Start, Update
//   5 delayed calls, routines  6 LateUpdate  7 render  8 destruction, then a requested reload.
// Only the settings store (and the outputs: log and analytics) carry over a scene reload.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/data/level_data.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/analytics.hpp"
#include "platform/services/game_time.hpp"
#include "platform/services/input.hpp"
#include "platform/services/log.hpp"
#include "platform/services/random.hpp"
#include "platform/services/settings_store.hpp"

namespace gb {

struct EngineOptions {
    uint64_t seed = 1;
    int screenWidth = 1080;
    int screenHeight = 1920;
};

class Engine final : public SceneLoader {
public:
    // A null store gets an in-memory one; a null level gets an empty scene named "scene".
    Engine(std::shared_ptr<const LevelData> level, std::unique_ptr<SettingsStore> store, EngineOptions options = {});
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine() override;

    // Builds the first scene (its Awake hooks run here). Called once, before the first frame.
    void LoadFirstScene();
    // Runs one frame of `realDeltaSeconds`. Pointer events for the frame are fed beforehand.
    void RunFrame(float realDeltaSeconds);

    // Asks for the active scene to be loaded afresh at the end of this frame. False (with an error
    // logged) for a name that is not the active scene's.
    bool RequestSceneLoad(std::string_view name) override;
    // A reload asked for and not yet done: one asked for between frames happens at the end of the next.
    bool SceneLoadRequested() const { return m_reloadRequested; }

    // Runs for every new scene before its objects are built: where engine systems plug in.
    void AddSceneSetup(std::function<void(Scene&)> setup) { m_sceneSetups.push_back(std::move(setup)); }

    Scene& CurrentScene() { return *m_scene; }
    const LevelData& Level() const { return *m_level; }
    int64_t Frame() const { return m_time.frameCount; }

    Log& GetLog() { return m_log; }
    SettingsStore& Store() { return *m_store; }
    Analytics& GetAnalytics() { return m_analytics; }
    Random& GetRandom() { return m_random; }
    Input& GetInput() { return m_input; }
    GameTime& Time() { return m_time; }

private:
    void BuildScene();

    std::shared_ptr<const LevelData> m_level;
    Log m_log;
    LogScope m_logScope{m_log};
    std::unique_ptr<SettingsStore> m_store;
    Analytics m_analytics;
    Random m_random;
    Input m_input;
    GameTime m_time;
    uint64_t m_nextUid = 1;
    std::vector<std::function<void(Scene&)>> m_sceneSetups;
    std::unique_ptr<Scene> m_scene;
    bool m_reloadRequested = false;
    double m_fixedAccumulator = 0;
};

}  // namespace gb
