#include "platform/render/camera.hpp"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/input.hpp"

namespace gb {

GB_REGISTER_COMPONENT(Camera) {
    cls.Field("orthographic", &Camera::orthographic);
    cls.Field("orthographicSize", &Camera::orthographicSize);
    cls.Field("fieldOfView", &Camera::fieldOfView);
    cls.Field("nearClipPlane", &Camera::nearClipPlane);
    cls.Field("farClipPlane", &Camera::farClipPlane);
    cls.Field("cullingMask", &Camera::cullingMask);
    cls.Field("projectionMatrix", Camera::DumpedProjectionField(), FieldRole::Runtime);
    cls.Field("m_customProjection", Camera::CustomProjectionField(), FieldRole::Runtime);
}

void Camera::Awake() { RefreshDumpedProjection(); }

// Lens values are plain fields that game code may change at any time; the dumped copy catches
// up once a frame, after all per-frame work.
void Camera::LateUpdate() { RefreshDumpedProjection(); }

namespace {

// The first enabled camera on an active object tagged MainCamera, depth first from `o`; the walk
// stops there (asked for every frame, and the camera is usually among the first objects).
Camera* FindMain(SceneObject& o) {
    if (!o.ActiveInHierarchy()) return nullptr;
    if (o.tag == "MainCamera")
        for (const auto& c : o.Components())
            if (&c->Class() == &ClassOf<Camera>() && c->Enabled()) return static_cast<Camera*>(c.get());
    for (SceneObject* child : o.Children())
        if (Camera* found = FindMain(*child)) return found;
    return nullptr;
}

}  // namespace

Camera* Camera::Main(const Scene& scene) {
    for (SceneObject* root : scene.Roots())
        if (Camera* found = FindMain(*root)) return found;
    return nullptr;
}

int Camera::PixelWidth() const {
    const Input* input = GetScene().GetServices().input;
    return input ? input->ScreenWidth() : Input::kDefaultWidth;
}

int Camera::PixelHeight() const {
    const Input* input = GetScene().GetServices().input;
    return input ? input->ScreenHeight() : Input::kDefaultHeight;
}

float Camera::Aspect() const { return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight()); }

Mat4 Camera::LensProjection() const {
    const float aspect = Aspect();
    if (orthographic) {
        const float halfHeight = orthographicSize, halfWidth = orthographicSize * aspect;
        return glm::ortho(-halfWidth, halfWidth, -halfHeight, halfHeight, nearClipPlane, farClipPlane);
    }
    return glm::perspective(glm::radians(fieldOfView), aspect, nearClipPlane, farClipPlane);
}

Mat4 Camera::ProjectionMatrix() const { return m_customProjection ? m_projection : LensProjection(); }

void Camera::SetProjectionMatrix(const Mat4& projection) {
    m_projection = projection;
    m_customProjection = true;
    RefreshDumpedProjection();
}

void Camera::ResetProjectionMatrix() {
    m_customProjection = false;
    RefreshDumpedProjection();
}

Mat4 Camera::WorldToCameraMatrix() const {
    // The camera looks along its local +z; projection matrices look down -z, so z is mirrored.
    const Mat4 inverseRotation = glm::mat4_cast(glm::conjugate(Object().Rotation()));
    const Mat4 inverseTranslation = glm::translate(Mat4(1.0f), -Object().Position());
    return glm::scale(Mat4(1.0f), Vec3{1, 1, -1}) * inverseRotation * inverseTranslation;
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    const Vec4 eye = WorldToCameraMatrix() * Vec4(world, 1.0f);
    const Vec4 clip = ProjectionMatrix() * eye;
    // A point on a perspective camera's own plane has no place in the view; it reads as the centre.
    if (clip.w == 0.0f) return {0.5f, 0.5f, -eye.z};
    return {(clip.x / clip.w + 1) * 0.5f, (clip.y / clip.w + 1) * 0.5f, -eye.z};
}

void Camera::ViewportLine(Vec2 viewport, Vec3& nearPoint, Vec3& farPoint) const {
    const Mat4 clipToWorld = glm::inverse(ProjectionMatrix() * WorldToCameraMatrix());
    const Vec2 ndc = viewport * 2.0f - 1.0f;
    const Vec4 n = clipToWorld * Vec4(ndc, -1.0f, 1.0f);
    const Vec4 f = clipToWorld * Vec4(ndc, 1.0f, 1.0f);
    nearPoint = Vec3(n) / n.w;
    farPoint = Vec3(f) / f.w;
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
    Vec3 nearPoint, farPoint;
    ViewportLine({viewport.x, viewport.y}, nearPoint, farPoint);
    // The point of that line at the asked distance in front of the camera.
    const Vec3 eye = Object().Position(), forward = Object().Forward();
    const float nearDepth = glm::dot(nearPoint - eye, forward);
    const float farDepth = glm::dot(farPoint - eye, forward);
    if (farDepth == nearDepth) return nearPoint;
    const float s = (viewport.z - nearDepth) / (farDepth - nearDepth);
    return nearPoint + (farPoint - nearPoint) * s;
}

Vec3 Camera::ViewportToScreenPoint(Vec3 viewport) const {
    return {viewport.x * static_cast<float>(PixelWidth()), viewport.y * static_cast<float>(PixelHeight()), viewport.z};
}

Vec3 Camera::ScreenToViewportPoint(Vec3 screen) const {
    return {screen.x / static_cast<float>(PixelWidth()), screen.y / static_cast<float>(PixelHeight()), screen.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    const Vec3 viewport = ScreenToViewportPoint({screen, 0.0f});
    Vec3 nearPoint, farPoint;
    ViewportLine({viewport.x, viewport.y}, nearPoint, farPoint);
    const Vec3 along = farPoint - nearPoint;
    const float length = glm::length(along);
    return {nearPoint, length > 0 ? along / length : Object().Forward()};
}

}  // namespace gb
