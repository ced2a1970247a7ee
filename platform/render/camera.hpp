#pragma once
// Camera: a lens on the scene. It looks along its object's local +z with +y up. The projection
// comes from the lens values (orthographic size or field of view, planes, the screen's aspect)
// unless a matrix has been set directly, which then holds until ResetProjectionMatrix. Every
// mapping between world, viewport and screen goes through the current projection matrix, so a
// camera in the middle of a projection blend maps points as it would draw them.
//
// Viewport points run from (0, 0) at the bottom-left to (1, 1) at the top-right, with z the
// distance in front of the camera along its forward axis; screen points are the same in pixels.
#include "platform/math/math_types.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/layer_mask.hpp"

namespace gb {

class Scene;

struct Ray {
    Vec3 origin{0, 0, 0};
    Vec3 direction{0, 0, 1};  // unit length
    Vec3 At(float distance) const { return origin + direction * distance; }
};

class Camera final : public Component {
public:
    // Configured in the level data.
    bool orthographic = false;
    float orthographicSize = 5;  // half the view's height, world units
    float fieldOfView = 60;      // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    LayerMask cullingMask;

    void Awake() override;
    void LateUpdate() override;

    // The camera on the object tagged "MainCamera" (the first such active object holding an
    // enabled camera), or null.
    static Camera* Main(const Scene& scene);

    // Screen width / screen height.
    float Aspect() const;
    int PixelWidth() const;
    int PixelHeight() const;

    Mat4 ProjectionMatrix() const;
    bool HasCustomProjection() const { return m_customProjection; }
    // Overrides the lens values until reset; the orthographic flag is left as it is.
    void SetProjectionMatrix(const Mat4& projection);
    void ResetProjectionMatrix();
    // The projection the lens values give, whatever matrix is set.
    Mat4 LensProjection() const;
    // World to camera space, in the convention projection matrices expect: looking down -z.
    Mat4 WorldToCameraMatrix() const;

    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 ScreenToViewportPoint(Vec3 screen) const;
    Vec3 ViewportToScreenPoint(Vec3 viewport) const;
    // The line of sight through a screen point, from the near plane outwards.
    Ray ScreenPointToRay(Vec2 screen) const;

    // For the class registration, which reaches fields by member pointer.
    static auto DumpedProjectionField() { return &Camera::m_dumpedProjection; }
    static auto CustomProjectionField() { return &Camera::m_customProjection; }

private:
    // The near- and far-plane points under a viewport point, in world space.
    void ViewportLine(Vec2 viewport, Vec3& nearPoint, Vec3& farPoint) const;
    void RefreshDumpedProjection() { m_dumpedProjection = ProjectionMatrix(); }

    // Runtime.
    bool m_customProjection = false;
    Mat4 m_projection{1.0f};         // the matrix set directly, while m_customProjection holds
    Mat4 m_dumpedProjection{1.0f};   // the current projection as of the last change or LateUpdate
};

}  // namespace gb
