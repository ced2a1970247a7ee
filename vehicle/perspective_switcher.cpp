/*
 * Builds two projection matrices from one set of lens values and hands either to a blender as the
 * target of a transition. Start has to run before any switch, because it fills the matrices and
 * looks up the blender that both switch methods share through BlendTo. Later changes to the lens
 * fields or the screen size do not reach the stored matrices.
 */
#include "vehicle/perspective_switcher.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/camera.hpp"
#include "platform/render/projection_blender.hpp"
#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/services/input.hpp"
#include "platform/services/log.hpp"

namespace gb {

GB_REGISTER_COMPONENT(PerspectiveSwitcher) {
    cls.Field("fov", &PerspectiveSwitcher::fov);
    cls.Field("near", &PerspectiveSwitcher::near);
    cls.Field("far", &PerspectiveSwitcher::far);
    cls.Field("orthographicSize", &PerspectiveSwitcher::orthographicSize);
    cls.Field("c_CopyValuesFromFakeCamera", &PerspectiveSwitcher::c_CopyValuesFromFakeCamera);
    cls.Field("c_FakeCamera", &PerspectiveSwitcher::c_FakeCamera);
    cls.Field("ortho", &PerspectiveSwitcher::ortho, FieldRole::Runtime);
    cls.Field("perspective", &PerspectiveSwitcher::perspective, FieldRole::Runtime);
    cls.Field("aspect", &PerspectiveSwitcher::aspect, FieldRole::Runtime);
    cls.Field("blender", &PerspectiveSwitcher::blender, FieldRole::Runtime);
    cls.Field("camera", &PerspectiveSwitcher::camera, FieldRole::Runtime);
    cls.Operation("SwitchToPerspective", &PerspectiveSwitcher::SwitchToPerspective);
    cls.Operation("SwitchToOrthographic", &PerspectiveSwitcher::SwitchToOrthographic);
}

void PerspectiveSwitcher::Start() {
    // The copy must come before the matrices are built, since they read these fields; without the
    // flag or the fake camera, the configured values stand.
    if (c_CopyValuesFromFakeCamera && c_FakeCamera) {
        fov = c_FakeCamera->fieldOfView;
        near = c_FakeCamera->nearClipPlane;
        far = c_FakeCamera->farClipPlane;
        orthographicSize = c_FakeCamera->orthographicSize;
    }
    camera = Object().GetComponent<Camera>();
    const Input& input = GetInput();
    // Both sizes are cast first so the fraction survives: 1920 by 1080 gives about 1.78, where
    // whole-number division would give 1.
    aspect = static_cast<float>(input.ScreenWidth()) / static_cast<float>(input.ScreenHeight());
    // With a size of 50 and an aspect of 1.78, the half width is 89, so the view spans 178 by 100
    // units.
    const float halfWidth = orthographicSize * aspect;
    ortho = glm::ortho(-halfWidth, halfWidth, -orthographicSize, orthographicSize, near, far);
    // glm expects the vertical angle in radians, while fov is held in degrees.
    perspective = glm::perspective(glm::radians(fov), aspect, near, far);
    // The build phase always starts orthographic, whatever the camera's own lens says.
    if (camera) camera->SetProjectionMatrix(ortho);
    else GetLog().Error("PerspectiveSwitcher on " + Object().Path() + " needs a Camera beside it");
    blender = Object().GetComponent<ProjectionBlender>();
}

void PerspectiveSwitcher::SwitchToPerspective(float transitionDuration) { BlendTo(perspective, transitionDuration); }

void PerspectiveSwitcher::SwitchToOrthographic(float transitionDuration) { BlendTo(ortho, transitionDuration); }

void PerspectiveSwitcher::BlendTo(const Mat4& target, float duration) {
    // With no blender found, the request is only logged and the projection stays as it was.
    if (blender) blender->BlendToMatrix(target, duration);
    else GetLog().Error("PerspectiveSwitcher on " + Object().Path() + " has no ProjectionBlender to switch with");
}

}  // namespace gb
