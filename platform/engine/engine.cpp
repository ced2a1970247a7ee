/*
 * Drives the scene through frames. RunFrame turns real time into game time, runs the fixed steps
 * that are due, then the per-frame phases, and last rebuilds the scene if a reload was requested.
 * A request only sets a flag, so a scene is not destroyed while its own code runs.
 */
#include "platform/engine/engine.hpp"

#include <algorithm>

#include "platform/physics/physics_world.hpp"

#include "platform/ui/ui_event_system.hpp"

namespace gb {

namespace {
// Accumulated frame time within this of a whole step counts as the step, so that 0.02 s
// steps do not slip a frame to float rounding.
constexpr double kStepTolerance = 1e-7;
}  // namespace

Engine::Engine(std::shared_ptr<const LevelData> level, std::unique_ptr<SettingsStore> store, EngineOptions options)
    : m_level(level ? std::move(level) : std::make_shared<LevelData>()),
      m_store(store ? std::move(store) : SettingsStore::InMemory()),
      m_random(options.seed) {
    m_input.SetScreen(options.screenWidth, options.screenHeight);
}

Engine::~Engine() { m_scene.reset(); }

void Engine::BuildScene() {
    m_scene.reset();  // the old scene's objects go before the new ones are made
    Services services;
    services.log = &m_log;
    services.store = m_store.get();
    services.analytics = &m_analytics;
    services.random = &m_random;
    services.input = &m_input;
    services.time = &m_time;
    services.loader = this;
    // Passed by pointer and not reset here, so a new scene starts from the value the last one
    // left.
    services.nextUid = &m_nextUid;
    m_time.timeScale = 1;
    m_time.sceneStartTime = m_time.time;
    m_fixedAccumulator = 0;
    m_scene = std::make_unique<Scene>(m_level->sceneName, services);
    m_scene->AddSystem(std::make_unique<PhysicsWorld>(*m_scene));
    UiEventSystem::Install(*m_scene);
    for (auto& setup : m_sceneSetups) setup(*m_scene);
    m_scene->LoadData(m_level->sceneData);
    m_log.Info("scene loaded: " + m_level->sceneName);
}

void Engine::LoadFirstScene() {
    m_log.SetFrame(m_time.frameCount);
    BuildScene();
}

bool Engine::RequestSceneLoad(std::string_view name) {
    if (name != m_level->sceneName) {
        m_log.Error("LoadScene: no scene named \"" + std::string(name) + "\" (this level is \"" + m_level->sceneName +
                    "\")");
        return false;
    }
    m_reloadRequested = true;
    return true;
}

void Engine::RunFrame(float realDeltaSeconds) {
    if (!m_scene) LoadFirstScene();
    m_log.SetFrame(m_time.frameCount);
    // Negative time counts as zero, and the upper limit keeps one long hitch from causing a burst
    // of fixed steps.
    const float dt = std::clamp(realDeltaSeconds, 0.0f, m_time.maximumDeltaTime);
    m_time.unscaledDeltaTime = realDeltaSeconds;
    m_time.deltaTime = dt * m_time.timeScale;
    if (m_time.frameCount > 0) m_time.time += m_time.deltaTime;

    // Fixed steps: inside them deltaTime reads the step.
    m_fixedAccumulator += m_time.deltaTime;
    const float frameDelta = m_time.deltaTime;
    // With a 0.02 step, a 0.05 frame runs two steps and carries 0.01 over. A step of zero would
    // never drain the accumulator, hence the second test.
    while (m_fixedAccumulator + kStepTolerance >= m_time.fixedDeltaTime && m_time.fixedDeltaTime > 0) {
        m_fixedAccumulator -= m_time.fixedDeltaTime;
        m_time.deltaTime = m_time.fixedDeltaTime;
        m_scene->RunFixedStep(m_time.fixedDeltaTime);
    }
    m_time.deltaTime = frameDelta;

    m_scene->RunUiEvents();
    m_scene->RunStartAndUpdate();
    m_scene->RunDelayedCallsAndRoutines();
    m_scene->RunLateUpdate();
    m_scene->RunRender();
    m_scene->RunEndOfFrame();

    // Done last, because the next frame's pointer events are fed before RunFrame is called again.
    m_input.BeginFrame();
    ++m_time.frameCount;
    if (m_reloadRequested) {
        // Cleared before building, so that a reload requested during the build is kept for the
        // next frame's end.
        m_reloadRequested = false;
        m_log.SetFrame(m_time.frameCount);
        BuildScene();
    }
}

}  // namespace gb
