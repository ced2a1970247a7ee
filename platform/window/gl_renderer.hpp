#pragma once
// GlRenderer: the desktop renderer (OpenGL ES 3.0). It draws each frame into an offscreen
// picture of the design screen's size — meshes through the main camera's current projection,
// particles, then the canvases — and the window shows that picture letterboxed. Screenshots read
// the same picture, so they do not depend on the window's size.
//
// Needs a current GL context for its whole life (the window's).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/renderer.hpp"
#include "platform/window/canvas_painter.hpp"
#include "platform/window/font_atlas.hpp"
#include "platform/window/mesh_pass.hpp"
#include "platform/window/quad_batch.hpp"
#include "platform/window/texture_cache.hpp"

namespace gb {

class ParticleEffect;

class GlRenderer final : public Renderer {
public:
    GlRenderer() = default;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;
    ~GlRenderer() override;

    // Makes the picture of `width` x `height` and the passes; false with `error` set. A font that
    // cannot be read only leaves labels undrawn (`fontProblem` says why).
    bool Create(int width, int height, std::string& error, std::string& fontProblem);

    void DrawScene(Scene& scene) override;

    // Lines shown over the game until changed (the level's errors), broken to the screen's width.
    void SetOverlay(const std::vector<std::string>& lines, Rgba color);
    // One line at the top (the frame-time readout); empty for none.
    void SetReadout(std::string text) { m_readout = std::move(text); }
    // Waits until the frame drawn is complete, so that a frame's time includes its drawing.
    void Finish() const { glFinish(); }
    // A picture whose file changed is read again the next time it is drawn.
    void ForgetPicture(const std::filesystem::path& file) { m_textures.Forget(file); }

    GLuint Framebuffer() const { return m_framebuffer; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The last frame drawn, RGBA, rows top-down (as image files store them).
    void ReadPixels(std::vector<uint8_t>& rgba) const;

private:
    void DrawParticles(const Scene& scene, const Mat4& viewProjection, const Camera& camera);
    void CollectParticles(const SceneObject& object);
    void DrawOverlay();

    int m_width = 0, m_height = 0;
    GLuint m_framebuffer = 0, m_color = 0, m_depth = 0;
    TextureCache m_textures;
    FontAtlas m_font;
    QuadBatch m_batch;
    MeshPass m_meshes;
    CanvasPainter m_painter{m_batch, m_textures, m_font};
    std::vector<const ParticleEffect*> m_effects;  // reused from frame to frame
    std::vector<std::string> m_overlay;
    Rgba m_overlayColor;
    std::string m_readout;
};

}  // namespace gb
