/*
 * Builds an object's matrix to its parent's space and chains it onto the parent's, one step per
 * level of a UI tree walk.
 */
#include "platform/ui/ui_layout.hpp"

#include <glm/gtc/matrix_transform.hpp>

namespace gb {

Mat4 LocalMatrix(const SceneObject& object) {
    Mat4 m = glm::mat4_cast(object.LocalRotation());
    const Vec3 s = object.LocalScale();
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(object.LocalPosition(), 1.0f);
    return m;
}

Mat4 ChildMatrix(const Mat4& parent, const SceneObject& object) {
    if (object.LocalRotation() != kIdentityQuat || object.LocalScale() != Vec3{1, 1, 1})
        return parent * LocalMatrix(object);
    const Vec3 t = object.LocalPosition();
    Mat4 m = parent;
    // The first three columns stay the parent's; only the translation column changes.
    m[3] = parent[0] * t.x + parent[1] * t.y + parent[2] * t.z + parent[3];
    return m;
}

}  // namespace gb
