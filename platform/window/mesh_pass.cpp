/*
 * Draws mesh renderers from a fixed set of shapes uploaded once to the GPU. Create compiles the
 * shader and fills one vertex array per shape. For each frame, Draw walks the scene through
 * Collect, which sorts renderers into an opaque and a blended list by material alpha, then sends
 * both lists through DrawItem. The blended list comes second because it is tested against the
 * depth the opaque shapes wrote.
 */
#include "platform/window/mesh_pass.hpp"

#include <algorithm>

#include "platform/scene/scene.hpp"
#include "platform/window/shape_geometry.hpp"

namespace gb {

namespace {

// Normals and light are both in world space, so shading does not change as the camera turns. A
// face turned away from the light keeps 0.35 of its colour, one facing it squarely gets all of it.
constexpr const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uMvp;
uniform mat3 uNormalMatrix;
uniform vec4 uColor;
out vec4 vColor;
// Light from above, to the left and in front of the usual camera.
const vec3 kLight = normalize(vec3(-0.4, 1.0, -0.6));
const float kAmbient = 0.35;
void main() {
    vec3 n = normalize(uNormalMatrix * aNormal);
    float light = kAmbient + (1.0 - kAmbient) * max(dot(n, kLight), 0.0);
    vColor = vec4(uColor.rgb * light, uColor.a);
    gl_Position = uMvp * vec4(aPosition, 1.0);
}
)";

constexpr const char* kFragmentShader = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 outColor;
void main() { outColor = vColor; }
)";

}  // namespace

MeshPass::~MeshPass() {
    if (m_program) glDeleteProgram(m_program);
    // Shapes that Create never reached hold name 0, which glDelete calls ignore.
    for (Shape& s : m_shapes) {
        glDeleteBuffers(1, &s.vbo);
        glDeleteBuffers(1, &s.ibo);
        glDeleteVertexArrays(1, &s.vao);
    }
}

bool MeshPass::Create(std::string& error) {
    m_program = CompileProgram(kVertexShader, kFragmentShader, error);
    if (!m_program) return false;
    m_mvp = glGetUniformLocation(m_program, "uMvp");
    m_normalMatrix = glGetUniformLocation(m_program, "uNormalMatrix");
    m_color = glGetUniformLocation(m_program, "uColor");
    for (size_t i = 0; i < m_shapes.size(); ++i) {
        // The index is the MeshShape value itself, and DrawItem looks shapes up by the same value,
        // so the array must have a slot for each shape a renderer can name.
        const ShapeGeometry g = ShapeGeometry::Make(static_cast<MeshShape>(i));
        Shape& s = m_shapes[i];
        glGenVertexArrays(1, &s.vao);
        glBindVertexArray(s.vao);
        glGenBuffers(1, &s.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.vertices.size() * sizeof(ShapeVertex)), g.vertices.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex),
                              reinterpret_cast<const void*>(offsetof(ShapeVertex, normal)));
        glGenBuffers(1, &s.ibo);
        // The index buffer binding is stored in the bound vertex array, which is why binding `vao`
        // is enough in DrawItem.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.indices.size() * sizeof(uint16_t)),
                     g.indices.data(), GL_STATIC_DRAW);
        s.indexCount = static_cast<GLsizei>(g.indices.size());
    }
    glBindVertexArray(0);
    return true;
}

// An inactive object hides its whole subtree, but a layer outside the culling mask hides only the
// object itself: its children are still visited.
void MeshPass::Collect(const SceneObject& object, const Camera& camera) {
    if (!object.ActiveInHierarchy()) return;
    if (camera.cullingMask.Contains(object.layer))
        for (const auto& c : object.Components()) {
            if (&c->Class() != &ClassOf<MeshRenderer>() || !c->Enabled()) continue;
            const auto& renderer = static_cast<const MeshRenderer&>(*c);
            const Mat4 model = object.LocalToWorldMatrix();
            // Signed distance of the object's origin along the view direction: 5 for an origin
            // five units ahead, negative behind the camera. Its extent does not count.
            const float depth = glm::dot(Vec3(model[3]) - camera.Object().Position(), camera.Object().Forward());
            (renderer.GetMaterial().color.a < 1 ? m_blended : m_opaque).push_back({&renderer, model, depth});
        }
    for (const SceneObject* child : object.Children()) Collect(*child, camera);
}

void MeshPass::DrawItem(const Item& item, const Mat4& viewProjection) {
    const Mat4 mvp = viewProjection * item.model;
    // The inverse transpose keeps normals perpendicular to surfaces under uneven scale: a scale of
    // (2, 1, 1) multiplies a normal's x by 0.5. The shader restores the length.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
    const Rgba& c = item.renderer->GetMaterial().color;
    glUniformMatrix4fv(m_mvp, 1, GL_FALSE, &mvp[0][0]);
    glUniformMatrix3fv(m_normalMatrix, 1, GL_FALSE, &normalMatrix[0][0]);
    glUniform4f(m_color, c.r, c.g, c.b, c.a);
    const Shape& s = m_shapes[static_cast<size_t>(item.renderer->mesh)];
    glBindVertexArray(s.vao);
    glDrawElements(GL_TRIANGLES, s.indexCount, GL_UNSIGNED_SHORT, nullptr);
}

void MeshPass::Draw(const Scene& scene, const Camera& camera, const Mat4& viewProjection) {
    m_opaque.clear();
    m_blended.clear();
    for (const SceneObject* root : scene.Roots()) Collect(*root, camera);
    if (m_opaque.empty() && m_blended.empty()) return;
    std::sort(m_blended.begin(), m_blended.end(), [](const Item& a, const Item& b) { return a.depth > b.depth; });

    glUseProgram(m_program);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    for (const Item& item : m_opaque) DrawItem(item, viewProjection);
    // A blended shape shows its nearest surface once: its depth first, then its colour where that
    // depth is, so that its far side does not blend in as well.
    glEnable(GL_BLEND);
    // Alpha gets its own factors so that blending over an opaque pixel keeps it opaque: alpha 0.5
    // over 1 gives 0.5 + 0.5 * 1 = 1, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The colour draw repeats the depths just written, and GL_LESS would reject them as equal.
    glDepthFunc(GL_LEQUAL);
    for (const Item& item : m_blended) {
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        DrawItem(item, viewProjection);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_FALSE);
        DrawItem(item, viewProjection);
        // The next shape's depth draw needs writes on again, as do later passes after the last
        // one.
        glDepthMask(GL_TRUE);
    }
    // Back to GL's default comparison, which the opaque shapes of the next frame rely on without
    // setting it.
    glDepthFunc(GL_LESS);
    glBindVertexArray(0);
}

}  // namespace gb
