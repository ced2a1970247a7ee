#pragma once
// Rect layout of UI objects. There are no anchors: a UI object's local position is measured from
// its parent's position (the parent's pivot), so the anchored position is simply the local x and y,
// and two siblings given the same anchored position sit on the same spot. The rect extends from
// the object's position by its size, placed by its pivot.
#include "platform/math/math_types.hpp"
#include "platform/scene/scene_object.hpp"

namespace gb {

inline Vec2 AnchoredPosition(const SceneObject& object) {
    const Vec3 p = object.LocalPosition();
    return {p.x, p.y};
}

// Keeps the local z.
inline void SetAnchoredPosition(SceneObject& object, Vec2 anchored) {
    object.SetLocalPosition({anchored.x, anchored.y, object.LocalPosition().z});
}

// Corners of a rect in its object's own space.
inline Vec2 RectMin(const RectLayout& rect) { return -rect.pivot * rect.size; }
inline Vec2 RectMax(const RectLayout& rect) { return (Vec2{1, 1} - rect.pivot) * rect.size; }
inline bool RectContains(const RectLayout& rect, Vec2 local) {
    const Vec2 lo = RectMin(rect), hi = RectMax(rect);
    return local.x >= lo.x && local.x <= hi.x && local.y >= lo.y && local.y <= hi.y;
}

// Parent space from the object's own space: translation, rotation, scale.
Mat4 LocalMatrix(const SceneObject& object);
// parent * LocalMatrix(object), with a short way for the usual UI object that is only moved
// (no rotation, unit scale): a walk over a UI tree does one of these per object.
Mat4 ChildMatrix(const Mat4& parent, const SceneObject& object);

}  // namespace gb
