/*
 * Draws a frame into an offscreen framebuffer and reads it back. DrawScene fixes the order: meshes
 * lay down depth, particles test against it without writing, then canvases and the overlay go on
 * top with no depth test. Particles, canvases and overlay text share one quad batch, so the GL
 * state set here must hold until that batch is flushed. Create must succeed before any drawing,
 * and the overlay is wrapped to the width it stores.
 */
#include "platform/window/gl_renderer.hpp"

#include "platform/render/particle_effect.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/game_time.hpp"

namespace gb {

namespace {

constexpr Rgba kBackground{0.16f, 0.19f, 0.25f, 1};
constexpr float kOverlayTextSize = 28;
// In the same corner order as the particle quads: bottom-left, bottom-right, top-right, top-left.
constexpr Vec2 kWholeUv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

}  // namespace

GlRenderer::~GlRenderer() {
    if (m_framebuffer) glDeleteFramebuffers(1, &m_framebuffer);
    if (m_color) glDeleteRenderbuffers(1, &m_color);
    if (m_depth) glDeleteRenderbuffers(1, &m_depth);
}

// Each GL name goes into its member as soon as it is generated, so after a failure halfway the
// destructor still frees what was made.
bool GlRenderer::Create(int width, int height, std::string& error, std::string& fontProblem) {
    m_width = width;
    m_height = height;
    glGenRenderbuffers(1, &m_color);
    glBindRenderbuffer(GL_RENDERBUFFER, m_color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenRenderbuffers(1, &m_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    // The check applies to the bound framebuffer, so it comes before the unbinding; unbinding
    // before the test leaves the window's framebuffer bound on failure too.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error = "cannot make a " + std::to_string(width) + "x" + std::to_string(height) + " picture to draw into";
        return false;
    }
    if (!m_batch.Create(error) || !m_meshes.Create(error)) return false;
    m_font.Load(GB_FONT_FILE, fontProblem);
    return true;
}

void GlRenderer::DrawScene(Scene& scene) {
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glViewport(0, 0, m_width, m_height);
    glDisable(GL_CULL_FACE);
    // glClear obeys the depth mask: with writes off, the last frame's depth would stay and hide
    // new shapes.
    glDepthMask(GL_TRUE);
    glClearColor(kBackground.r, kBackground.g, kBackground.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Without a main camera only the meshes and particles are skipped; canvases and overlay still
    // appear.
    if (const Camera* camera = Camera::Main(scene)) {
        const Mat4 viewProjection = camera->ProjectionMatrix() * camera->WorldToCameraMatrix();
        m_meshes.Draw(scene, *camera, viewProjection);
        DrawParticles(scene, viewProjection, *camera);
    }
    glDisable(GL_DEPTH_TEST);
    m_painter.Draw(scene);
    DrawOverlay();
    // Quads still waiting in the batch must be drawn before the framebuffer is unbound, or they
    // would land in the window instead of the picture.
    m_batch.Flush();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// An inactive object ends the walk for its whole subtree. The class must match exactly, which is
// what makes the static_cast valid; a subclass of ParticleEffect would not be collected.
void GlRenderer::CollectParticles(const SceneObject& object) {
    if (!object.ActiveInHierarchy()) return;
    for (const auto& c : object.Components())
        if (&c->Class() == &ClassOf<ParticleEffect>() && c->Enabled())
            m_effects.push_back(static_cast<const ParticleEffect*>(c.get()));
    for (const SceneObject* child : object.Children()) CollectParticles(*child);
}

// Particles face the camera, glow additively and are hidden by the shapes in front of them, but
// do not hide each other.
void GlRenderer::DrawParticles(const Scene& scene, const Mat4& viewProjection, const Camera& camera) {
    m_effects.clear();
    for (const SceneObject* root : scene.Roots()) CollectParticles(*root);
    if (m_effects.empty()) return;
    const Vec3 right = camera.Object().Right(), up = camera.Object().Up();
    const double now = scene.Time().time;
    QuadStyle style;
    style.texture = m_textures.White();
    style.read = QuadTexture::SoftDisc;
    style.blend = QuadBlend::Additive;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    for (const ParticleEffect* effect : m_effects) {
        // The mask is tested against the effect's own object, whatever the layers of its parents.
        if (!camera.cullingMask.Contains(effect->Object().layer)) continue;
        const Vec3 origin = effect->Object().Position();
        effect->ForEachParticle(now, [&](const Particle& p) {
            // `size` is half the quad's side: the corners lie one `r` and one `u` either side of
            // the centre.
            const Vec3 centre = origin + p.offset, r = right * p.size, u = up * p.size;
            const Vec4 clip[4] = {viewProjection * Vec4(centre - r - u, 1), viewProjection * Vec4(centre + r - u, 1),
                                  viewProjection * Vec4(centre + r + u, 1), viewProjection * Vec4(centre - r + u, 1)};
            style.color = p.color;
            m_batch.Add(style, clip, kWholeUv);
        });
    }
    // Draws the queued particles while the depth test is on and depth writes are off; the next
    // line turns writes back on for later passes.
    m_batch.Flush();
    glDepthMask(GL_TRUE);
}

// Wraps once per change rather than per frame. With no font loaded there are no widths to measure,
// so lines are kept whole.
void GlRenderer::SetOverlay(const std::vector<std::string>& lines, Rgba color) {
    m_overlayColor = color;
    m_overlay.clear();
    // Leaves the 16 pixel margin that DrawOverlay uses on both sides: a width of 1080 gives 1048.
    const float room = static_cast<float>(m_width) - 32;
    for (const std::string& line : lines) {
        // Break at the last space that fits, or mid-word when a word alone is too wide.
        std::string_view rest = line;
        while (m_font.Loaded() && m_font.Width(rest, kOverlayTextSize) > room) {
            size_t fit = rest.size();
            while (fit > 1 && m_font.Width(rest.substr(0, fit), kOverlayTextSize) > room) --fit;
            const size_t space = rest.substr(0, fit).rfind(' ');
            // If "ab cd" is what fits of "ab cdef", the space at 2 gives the line "ab" and leaves
            // "cdef". A space at 0 is no break point, as it would add an empty line. `fit` stays
            // at 1 or more, so each round shortens `rest` and the loop ends.
            const size_t cut = space != std::string_view::npos && space > 0 ? space : fit;
            m_overlay.emplace_back(rest.substr(0, cut));
            rest = rest.substr(cut);
            if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        }
        m_overlay.emplace_back(rest);
    }
}

// y runs upwards here, so `top` starts 16 below the upper edge and decreases with each line.
void GlRenderer::DrawOverlay() {
    const Vec2 screen{static_cast<float>(m_width), static_cast<float>(m_height)};
    const float lineHeight = m_font.Loaded() ? m_font.LineHeight(kOverlayTextSize) : kOverlayTextSize;
    float top = screen.y - 16;
    if (!m_readout.empty()) {
        m_painter.DrawScreenRect({0, top - lineHeight - 8}, {screen.x, screen.y}, {0, 0, 0, 0.6f}, screen);
        m_painter.DrawScreenText(m_readout, {16, top}, kOverlayTextSize, {1, 1, 0.4f, 1}, screen);
        // For a screen 1920 high and a line height of 28, the readout's bar covers 1868 to 1920
        // and `top` moves from 1904 to 1860.
        top -= lineHeight + 16;
    }
    if (m_overlay.empty()) return;
    // The extra 16 is the space under the last line: two lines of 28 make 72.
    const float height = lineHeight * static_cast<float>(m_overlay.size()) + 16;
    m_painter.DrawScreenRect({0, top - height}, {screen.x, top + 16}, {0, 0, 0, 0.8f}, screen);
    for (const std::string& line : m_overlay) {
        m_painter.DrawScreenText(line, {16, top}, kOverlayTextSize, m_overlayColor, screen);
        top -= lineHeight;
    }
}

void GlRenderer::ReadPixels(std::vector<uint8_t>& rgba) const {
    const size_t row = static_cast<size_t>(m_width) * 4;
    rgba.resize(row * static_cast<size_t>(m_height));
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    // Rows must come without padding, since the flip below steps by exactly `row` bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // GL reads bottom row first.
    std::vector<uint8_t> swap(row);
    // Swaps rows from the outside in; with a height of 5, rows 0 and 4 then 1 and 3 change places
    // and row 2 stays.
    for (int y = 0; y < m_height / 2; ++y) {
        uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
        uint8_t* b = rgba.data() + static_cast<size_t>(m_height - 1 - y) * row;
        std::copy(a, a + row, swap.data());
        std::copy(b, b + row, a);
        std::copy(swap.data(), swap.data() + row, b);
    }
}

}  // namespace gb
