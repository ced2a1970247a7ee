/*
 * Maps between canvas space and screen pixels in both directions. MakeView prepares a CanvasView
 * from the screen size, the scale factor and, for a world canvas, its camera; ScreenQuad then
 * projects element rects to pixels and ScreenToLocal takes a pixel back onto an element's plane.
 * MakeView must have succeeded before either is used.
 */
#include "platform/ui/canvas.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/input.hpp"
#include "platform/ui/ui_layout.hpp"

namespace gb {

namespace {
Vec2 ScreenSize(const Scene& scene) {
    // Without an input service the default size stands in, so layout still works.
    const Input* input = scene.GetServices().input;
    return input ? input->ScreenSize() : Vec2(Input::kDefaultWidth, Input::kDefaultHeight);
}
}  // namespace

GB_REGISTER_COMPONENT(Canvas) {
    cls.Field("renderMode", &Canvas::renderMode);
    cls.Field("sortingOrder", &Canvas::sortingOrder);
    cls.Field("scaleFactor", &Canvas::scaleFactor);
    cls.Field("camera", &Canvas::camera);
}

bool CanvasView::ScreenQuad(const Mat4& elementProjection, Vec2 rectMin, Vec2 rectMax, Vec2 (&corners)[4]) const {
    // The corners run around the rect, so neighbours in the array share an edge; callers testing
    // the quad rely on this.
    const Vec2 local[4] = {rectMin, {rectMax.x, rectMin.y}, rectMax, {rectMin.x, rectMax.y}};
    if (!m_world) {
        // Pixels are the x and y rows of an affine map: two axes and an origin.
        const Vec2 ax(elementProjection[0]), ay(elementProjection[1]), origin(elementProjection[3]);
        for (int i = 0; i < 4; ++i) corners[i] = origin + ax * local[i].x + ay * local[i].y;
        return true;
    }
    for (int i = 0; i < 4; ++i) {
        const Vec4 clip = elementProjection * Vec4(local[i], 0.0f, 1.0f);
        // Tested before the division by w, and written so that a NaN w fails too. One corner out
        // of range rejects the whole quad, with `corners` possibly half filled.
        if (!(clip.w > 0) || clip.z < -clip.w || clip.z > clip.w) return false;
        // From -1..1 to pixels: on a screen 1080 wide, clip x 1 with w 2 gives 0.5, then (0.5 + 1)
        // * 0.5 * 1080 = 810.
        corners[i] = (Vec2(clip) / clip.w + 1.0f) * 0.5f * m_screen;
    }
    return true;
}

bool CanvasView::ScreenToLocal(const Mat4& relative, Vec2 screen, Vec2& local) const {
    // The line under the screen point, in the space the canvas root maps into.
    Vec3 a, b;
    if (!m_world) {
        a = {screen, 0.0f};
        b = {screen, 1.0f};
    } else {
        const Mat4 clipToWorld = glm::inverse(m_toClip);
        const Vec2 ndc = screen / m_screen * 2.0f - 1.0f;
        const Vec4 n = clipToWorld * Vec4(ndc, -1.0f, 1.0f);
        const Vec4 f = clipToWorld * Vec4(ndc, 1.0f, 1.0f);
        a = Vec3(n) / n.w;
        b = Vec3(f) / f.w;
    }
    // Into the element's space, then onto its plane z = 0.
    const Mat4 toLocal = glm::inverse(m_root * relative);
    const Vec3 la = Vec3(toLocal * Vec4(a, 1.0f));
    const Vec3 lb = Vec3(toLocal * Vec4(b, 1.0f));
    const float dz = lb.z - la.z;
    if (dz == 0.0f) return false;
    // Where the line crosses z = 0: with la.z = 2 and lb.z = -2, s is 0.5, halfway. Values outside
    // 0..1 are accepted, so the point may lie beyond the near or far plane.
    const float s = -la.z / dz;
    const Vec3 p = la + (lb - la) * s;
    local = {p.x, p.y};
    return true;
}

Camera* Canvas::ViewCamera() const { return camera ? camera.Get() : Camera::Main(GetScene()); }

bool Canvas::MakeView(CanvasView& view) const {
    const Vec2 screen = ScreenSize(GetScene());
    view.m_screen = screen;
    view.m_world = IsWorldSpace();
    if (!view.m_world) {
        // Scales first, then moves to the centre: at scale 2 on 1080 x 1920, local (100, 0) lands
        // on pixel (740, 960).
        view.m_root = glm::scale(glm::translate(Mat4(1.0f), Vec3(screen * 0.5f, 0.0f)), Vec3(scaleFactor));
        view.m_projection = view.m_root;
        return true;
    }
    const Camera* cam = ViewCamera();
    if (!cam) return false;
    view.m_root = Object().LocalToWorldMatrix();
    view.m_toClip = cam->ProjectionMatrix() * cam->WorldToCameraMatrix();
    view.m_projection = view.m_toClip * view.m_root;
    return true;
}

RectLayout Canvas::OwnRect() const {
    if (IsWorldSpace()) return Object().rect;
    const Vec2 screen = ScreenSize(GetScene());
    RectLayout rect;
    // Dividing undoes the scale in MakeView: 1080 x 1920 at scale 2 is 540 x 960 units. A zero
    // scale would divide by zero, so it keeps the pixel size.
    rect.size = scaleFactor != 0 ? screen / scaleFactor : screen;
    rect.pivot = {0.5f, 0.5f};
    rect.present = true;
    return rect;
}

Mat4 Canvas::RelativeMatrix(const SceneObject& element) const {
    Mat4 m(1.0f);
    // Each ancestor's matrix goes on the left, and the walk stops short of the canvas object,
    // whose own placement is already in the view.
    for (const SceneObject* o = &element; o && o != &Object(); o = o->Parent()) m = LocalMatrix(*o) * m;
    return m;
}

bool Canvas::ScreenToLocalPoint(const SceneObject& element, Vec2 screen, Vec2& local) const {
    CanvasView view;
    return MakeView(view) && view.ScreenToLocal(RelativeMatrix(element), screen, local);
}

Canvas* Canvas::RootOf(const SceneObject& element) {
    // Later finds overwrite earlier ones on the way up, which leaves the outermost.
    Canvas* root = nullptr;
    for (const SceneObject* o = &element; o; o = o->Parent())
        for (const auto& c : o->Components())
            if (&c->Class() == &ClassOf<Canvas>() && c->Enabled()) root = static_cast<Canvas*>(c.get());
    return root;
}

}  // namespace gb
