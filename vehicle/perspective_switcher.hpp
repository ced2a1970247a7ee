#pragma once
// PerspectiveSwitcher: on the main camera, owns the build view's orthographic projection and the
// fight view's perspective one. It computes both once on the first frame, starts the level in the
// orthographic one whatever the camera's own settings, and on request has the projection blender
// on the same object blend the camera's matrix to the other.
#include "platform/math/math_types.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class Camera;
class ProjectionBlender;

class PerspectiveSwitcher final : public Component {
public:
    // Configured in the level data.
    float fov = 65;               // vertical degrees of the perspective projection
    float near = 0.3f;            // both projections' planes
    float far = 1000;
    float orthographicSize = 50;  // half the orthographic view's height
    bool c_CopyValuesFromFakeCamera = false;
    Ref<Camera> c_FakeCamera;     // holds the fight view's lens when the values are copied
    // Runtime.
    Mat4 ortho{1.0f};
    Mat4 perspective{1.0f};
    float aspect = 1;             // screen width / height, taken once
    Ref<ProjectionBlender> blender;
    Ref<Camera> camera;

    void Start() override;

    void SwitchToPerspective(float transitionDuration);
    void SwitchToOrthographic(float transitionDuration);

private:
    void BlendTo(const Mat4& target, float duration);
};

}  // namespace gb
