/*
 * Queues textured quads in memory and draws them with one shader program, one streamed vertex
 * buffer and one fixed index buffer. Adding a quad draws the queue first when the texture or
 * blending differs or the batch is full, so the stored texture and blend hold for all that is
 * queued. Fill, colour and texture read travel in the vertices and can vary from quad to quad
 * without a draw. The program and buffers must be created before the first draw, and the caller
 * has to flush after its last quad, since nothing else draws the remainder.
 */
#include "platform/window/quad_batch.hpp"

#include <cstddef>

namespace gb {

namespace {

// The clip position goes through with its w, so the varyings are interpolated in perspective. The
// locations 0 to 4 must match the attribute calls in Create.
constexpr const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec4 aClip;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aRectUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec3 aFill;
out vec2 vUv;
out vec2 vRectUv;
out vec4 vColor;
out vec3 vFill;
void main() {
    vUv = aUv;
    vRectUv = aRectUv;
    vColor = aColor;
    vFill = aFill;
    gl_Position = aClip;
}
)";

// Fill methods, in FillMethod's order: horizontal from the left, vertical from the bottom, and
// clock hands: a quarter turn about the bottom-left corner from the top edge to the right one, a
// half turn about the bottom centre from the left over the top to the right, a whole turn about
// the centre from twelve o'clock, all clockwise.
constexpr const char* kFragmentShader = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
in vec2 vUv;
in vec2 vRectUv;
in vec4 vColor;
in vec3 vFill;
out vec4 outColor;
const float PI = 3.14159265;
float Swept(vec2 p, float method) {
    if (method < 0.5) return p.x;
    if (method < 1.5) return p.y;
    if (method < 2.5) return atan(p.x, p.y) / (0.5 * PI);
    if (method < 3.5) { vec2 v = p - vec2(0.5, 0.0); return atan(v.y, -v.x) / PI; }
    vec2 v = p - vec2(0.5);
    return fract(atan(v.x, v.y) / (2.0 * PI) + 1.0);
}
void main() {
    if (vFill.y < 1.0 && (vFill.y <= 0.0 || Swept(vRectUv, vFill.x) > vFill.y)) discard;
    vec4 texel;
    if (vFill.z < 0.5) texel = texture(uTexture, vUv);
    else if (vFill.z < 1.5) texel = vec4(1.0, 1.0, 1.0, texture(uTexture, vUv).r);
    else texel = vec4(1.0, 1.0, 1.0, clamp(1.0 - length(vRectUv * 2.0 - 1.0), 0.0, 1.0));
    outColor = texel * vColor;
}
)";

}  // namespace

void SetBlend(QuadBlend blend) {
    glEnable(GL_BLEND);
    // The alpha channel has its own factors: over an opaque target, a source alpha of 0.5 gives
    // 0.5 + 1 * 0.5 = 1, so it stays opaque. The additive case takes zero of the source alpha and
    // keeps the target's.
    if (blend == QuadBlend::Alpha) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
}

// The names are zero until Create makes them, so a batch that was never created makes no GL calls
// here. Otherwise the context that owns them must still be current.
QuadBatch::~QuadBatch() {
    if (m_program) glDeleteProgram(m_program);
    if (m_vbo) glDeleteBuffers(1, &m_vbo);
    if (m_ibo) glDeleteBuffers(1, &m_ibo);
    if (m_vao) glDeleteVertexArrays(1, &m_vao);
}

bool QuadBatch::Create(std::string& error) {
    m_program = CompileProgram(kVertexShader, kFragmentShader, error);
    if (!m_program) return false;
    m_textureUniform = glGetUniformLocation(m_program, "uTexture");
    glGenVertexArrays(1, &m_vao);
    glBindVertexArray(m_vao);
    glGenBuffers(1, &m_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    // Reserves the store for a full batch without filling it. Flush overwrites its front with
    // glBufferSubData, which cannot grow it, so Add must keep to kMaxQuads.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kMaxQuads * 4 * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
    const auto attribute = [](GLuint index, GLint size, size_t offset) {
        glEnableVertexAttribArray(index);
        // The last argument is a byte offset into the buffer bound to GL_ARRAY_BUFFER, which the
        // vertex array records at this call; m_vbo must already be bound.
        glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offset));
    };
    attribute(0, 4, offsetof(Vertex, clip));
    attribute(1, 2, offsetof(Vertex, uv));
    attribute(2, 2, offsetof(Vertex, rectUv));
    attribute(3, 4, offsetof(Vertex, color));
    attribute(4, 3, offsetof(Vertex, fill));
    std::vector<uint16_t> indices;
    indices.reserve(kMaxQuads * 6);
    // Quad q owns vertices 4q to 4q + 3, split along the diagonal from corner 0 to corner 2. The
    // last quad, 16383, ends at vertex 65535, the largest 16-bit index.
    for (size_t q = 0; q < kMaxQuads; ++q)
        for (size_t k : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<uint16_t>(q * 4 + k));
    glGenBuffers(1, &m_ibo);
    // The element buffer binding is part of the vertex array's state, so this must happen while
    // m_vao is bound; Flush then gets the indices by binding m_vao alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    m_vertices.reserve(kMaxQuads * 4);
    return true;
}

void QuadBatch::Add(const QuadStyle& style, const Vec4 (&clip)[4], const Vec2 (&uv)[4]) {
    static constexpr Vec2 kWhole[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Add(style, clip, uv, kWhole);
}

void QuadBatch::Add(const QuadStyle& style, const Vec4 (&clip)[4], const Vec2 (&uv)[4], const Vec2 (&rectUv)[4]) {
    if (style.texture != m_texture || style.blend != m_blend || m_vertices.size() + 4 > kMaxQuads * 4) {
        // Must run before the new texture and blend are stored, because it draws the queued quads
        // with the old ones. On an empty queue it does nothing.
        Flush();
        m_texture = style.texture;
        m_blend = style.blend;
    }
    const Vec4 color{style.color.r, style.color.g, style.color.b, style.color.a};
    // Enum values travel as floats, and the fragment shader tells them apart at half steps: 1
    // falls between 0.5 and 1.5.
    const Vec3 fill{static_cast<float>(style.fillMethod), style.fillAmount, static_cast<float>(style.read)};
    for (int i = 0; i < 4; ++i) m_vertices.push_back({clip[i], uv[i], rectUv[i], color, fill});
}

void QuadBatch::Flush() {
    if (m_vertices.empty()) return;
    glUseProgram(m_program);
    glUniform1i(m_textureUniform, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    SetBlend(m_blend);
    glBindVertexArray(m_vao);
    // The vertex array does not hold the GL_ARRAY_BUFFER binding, so the upload needs its own.
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(m_vertices.size() * sizeof(Vertex)), m_vertices.data());
    // Four vertices make six indices: three quads are 12 vertices, 12 / 4 * 6 = 18 indices.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_vertices.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
    glBindVertexArray(0);
    m_vertices.clear();
}

}  // namespace gb
