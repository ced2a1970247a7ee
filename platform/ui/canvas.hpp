#pragma once
// Canvas: the root of a UI tree. A screen canvas measures in pixels (divided by its scale factor)
// and covers the whole screen with its pivot at the centre, whatever its own transform: a child at
// local (0, 0) sits at the screen's centre. A world canvas lies in the scene, measures in world
// units scaled by its transform, and is seen through its camera (the main camera when none is
// named). UI components below a canvas are drawn and hit-tested; elsewhere they only keep data.
// Canvases with a higher sorting order lie on top.
#include "platform/scene/field_codec.hpp"
#include "platform/math/math_types.hpp"
#include "platform/render/camera.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"
#include "platform/scene/scene_object.hpp"

namespace gb {

enum class RenderMode { Screen, World };

// Where a canvas's UI lands on the screen this frame: made once per canvas, then used for every
// element under it. An element's `relative` matrix takes its own space to the canvas object's
// (identity for the canvas object itself).
class CanvasView {
public:
    // The canvas object's space to pixels (screen canvases) or to the camera's clip space (world
    // canvases). An element's projection is Projection() * relative.
    const Mat4& Projection() const { return m_projection; }
    // The four corners of a local rect, in screen pixels, given the element's projection. False
    // when any of them lies outside the camera's near-to-far range, where it cannot be seen.
    bool ScreenQuad(const Mat4& elementProjection, Vec2 rectMin, Vec2 rectMax, Vec2 (&corners)[4]) const;
    // The point of the element's own plane (local z = 0) under a screen point, in the element's
    // local space. False when the plane is seen edge-on.
    bool ScreenToLocal(const Mat4& relative, Vec2 screen, Vec2& local) const;

private:
    friend class Canvas;
    bool m_world = false;
    Mat4 m_root{1.0f};        // canvas space to pixels (screen canvases) or to world (world canvases)
    Mat4 m_toClip{1.0f};      // world canvases: the camera's projection times its view
    Mat4 m_projection{1.0f};  // m_root, or m_toClip * m_root
    Vec2 m_screen{1080, 1920};
};

class Canvas final : public Component {
public:
    // Configured in the level data.
    RenderMode renderMode = RenderMode::Screen;
    int sortingOrder = 0;
    float scaleFactor = 1;
    Ref<Camera> camera;  // world canvases; the main camera when empty

    bool IsWorldSpace() const { return renderMode == RenderMode::World; }
    // The camera a world canvas is seen through: `camera`, else the scene's main camera.
    Camera* ViewCamera() const;
    // Prepares the mapping to the screen; false for a world canvas with no camera to see it.
    bool MakeView(CanvasView& view) const;

    // The rect of the canvas object itself: the whole screen, in canvas units, for a screen
    // canvas; the object's own rect for a world canvas.
    RectLayout OwnRect() const;
    // `element`'s matrix relative to this canvas's object; `element` lies at or below it.
    Mat4 RelativeMatrix(const SceneObject& element) const;
    // A screen point on the plane of `element` (at or below this canvas), in its local space.
    bool ScreenToLocalPoint(const SceneObject& element, Vec2 screen, Vec2& local) const;

    // The canvas that draws `element`: the outermost enabled canvas on it or its ancestors.
    static Canvas* RootOf(const SceneObject& element);
};

}  // namespace gb

GB_ENUM_NAMES(gb::RenderMode, "screen", "world");
