#pragma once
// MeshPass: the scene's mesh renderers drawn through a camera, lit by one fixed directional
// light and an ambient term (per vertex). Opaque shapes first with depth writes; shapes whose
// material alpha is below 1 after them, farthest first, blended, so that a fading section shows
// what lies behind it (its own far side does not show through).
#include <array>
#include <vector>

#include "platform/render/camera.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/window/gl_program.hpp"

namespace gb {

class Scene;

class MeshPass {
public:
    MeshPass() = default;
    MeshPass(const MeshPass&) = delete;
    MeshPass& operator=(const MeshPass&) = delete;
    ~MeshPass();

    bool Create(std::string& error);
    // `viewProjection` is the camera's current projection times its view, as it stands.
    void Draw(const Scene& scene, const Camera& camera, const Mat4& viewProjection);

private:
    struct Shape {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    struct Item {
        const MeshRenderer* renderer;
        Mat4 model;
        float depth;  // distance along the camera's view, for the blended shapes' order
    };

    void Collect(const SceneObject& object, const Camera& camera);
    void DrawItem(const Item& item, const Mat4& viewProjection);

    GLuint m_program = 0;
    GLint m_mvp = -1, m_normalMatrix = -1, m_color = -1;
    std::array<Shape, 5> m_shapes{};
    std::vector<Item> m_opaque, m_blended;  // reused from frame to frame
};

}  // namespace gb
