#pragma once
// Renderer: what draws a scene, once a frame after LateUpdate (frame step 7). The scene knows
// only this interface: a headless run draws through the null renderer, a window through its GL
// renderer, and both see the same scene.
#include <memory>

#include "platform/scene/scene.hpp"

namespace gb {

class Renderer {
public:
    virtual ~Renderer() = default;
    // Draws the scene as it stands at the end of the frame's per-frame work.
    virtual void DrawScene(Scene& scene) = 0;
};

// Draws nothing: the renderer of headless runs.
class NullRenderer final : public Renderer {
public:
    void DrawScene(Scene&) override {}
};

// The scene system that calls a renderer in the frame's render phase. The renderer outlives
// scenes (it is the window's), so the system holds it shared.
class RenderSystem final : public SceneSystem {
public:
    RenderSystem(Scene& scene, std::shared_ptr<Renderer> renderer) : m_scene(scene), m_renderer(std::move(renderer)) {}
    void Render() override { m_renderer->DrawScene(m_scene); }

    // Adds one to the scene.
    static void Install(Scene& scene, std::shared_ptr<Renderer> renderer) {
        scene.AddSystem(std::make_unique<RenderSystem>(scene, std::move(renderer)));
    }

private:
    Scene& m_scene;
    std::shared_ptr<Renderer> m_renderer;
};

}  // namespace gb
