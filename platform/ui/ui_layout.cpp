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

}  // namespace gb
