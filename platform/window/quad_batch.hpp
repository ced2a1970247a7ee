#pragma once
// QuadBatch: every flat thing the window draws — images, glyphs, particles, the overlay — as
// quads streamed into one buffer and drawn in as few calls as the order allows. A quad carries
// its corners in clip space (so world canvases keep their perspective), its picture's texture
// coordinates, its place in its own rect (for fill amounts, which the fragment shader cuts), a
// colour and how its texture is read. A change of texture or blending draws what is queued, so
// quads land in the order they were added.
#include <vector>

#include "platform/math/math_types.hpp"
#include "platform/ui/ui_image.hpp"
#include "platform/window/gl_program.hpp"

namespace gb {

enum class QuadTexture { Picture, Coverage, SoftDisc };  // RGBA, glyph coverage in red, none
enum class QuadBlend { Alpha, Additive };

struct QuadStyle {
    GLuint texture = 0;
    QuadTexture read = QuadTexture::Picture;
    QuadBlend blend = QuadBlend::Alpha;
    Rgba color;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;
};

class QuadBatch {
public:
    QuadBatch() = default;
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;
    ~QuadBatch();

    // Compiles the program and makes the buffers; false with `error` set when it cannot.
    bool Create(std::string& error);

    // Corners counter-clockwise from the bottom-left, with their texture coordinates. The rect
    // coordinates run 0..1 over the quad in the same order.
    void Add(const QuadStyle& style, const Vec4 (&clip)[4], const Vec2 (&uv)[4]);
    // The same for a quad that is part of a larger rect (a glyph of a label): `rectUv` places
    // its corners in that rect.
    void Add(const QuadStyle& style, const Vec4 (&clip)[4], const Vec2 (&uv)[4], const Vec2 (&rectUv)[4]);
    // Draws what is queued.
    void Flush();

private:
    struct Vertex {
        Vec4 clip;
        Vec2 uv;
        Vec2 rectUv;
        Vec4 color;
        Vec3 fill;  // method, amount, texture read
    };
    static constexpr size_t kMaxQuads = 16384;  // 4 vertices each within 16-bit indices

    GLuint m_program = 0, m_vao = 0, m_vbo = 0, m_ibo = 0;
    GLint m_textureUniform = -1;
    std::vector<Vertex> m_vertices;
    GLuint m_texture = 0;
    QuadBlend m_blend = QuadBlend::Alpha;
};

// The blending of colours over what is drawn: straight alpha, the alpha channel kept opaque.
void SetBlend(QuadBlend blend);

}  // namespace gb
