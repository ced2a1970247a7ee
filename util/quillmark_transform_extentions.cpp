/*
 * Blends, moves and searches scene objects. No method keeps state between calls, so gradual motion
 * comes from calling again on the pose the last call wrote. The adaptive move reads its frame time
 * from the object's own scene and uses both local helpers, one for direction and one for the
 * slowdown fraction.
 */
#include "util/quillmark_transform_extentions.hpp"

#include <algorithm>

#include "platform/scene/scene.hpp"
#include "platform/services/game_time.hpp"

namespace Quillmark {

namespace {

// The direction scaled to length 1; a direction no longer than 0.00001 has none and gives zero.
gb::Vec3 UnitOrZero(gb::Vec3 v) {
    const float length = glm::length(v);
    return length > 0.00001f ? v / length : gb::Vec3{0, 0, 0};
}

// Where `value` lies between a and b as a fraction held to 0..1; 0 when a and b are equal.
float FractionBetween(float a, float b, float value) {
    if (a == b) return 0;
    return std::clamp((value - a) / (b - a), 0.0f, 1.0f);
}

}  // namespace

void TransformExtentions::LerpTransform(gb::SceneObject& transform, const gb::SceneObject& target, float ratio) {
    ratio = std::clamp(ratio, 0.0f, 1.0f);
    const gb::Vec3 position = transform.Position() + (target.Position() - transform.Position()) * ratio;
    const gb::Quat rotation = gb::NlerpClamped(transform.Rotation(), target.Rotation(), ratio);
    const gb::Vec3 scale = transform.LocalScale() + (target.LocalScale() - transform.LocalScale()) * ratio;
    // All three blends are worked out before this first write, so a target parented below
    // `transform` is still read at its old pose.
    transform.SetPositionAndRotation(position, rotation);
    transform.SetLocalScale(scale);
}

void TransformExtentions::AdaptiveMoveTowardsPosition(gb::SceneObject& transfrom, gb::Vec3 target,
                                                      const gb::Curve& animationCurve, float speed,
                                                      float slowDownDistance) {
    const float frameTime = transfrom.GetScene().Time().deltaTime;
    gb::Vec3 direction = target - transfrom.Position();
    const float distance = glm::length(direction);
    gb::Vec3 step;
    if (distance < slowDownDistance && animationCurve.KeyCount() >= 2) {
        const float f = animationCurve.Evaluate((slowDownDistance - distance) / slowDownDistance);
        const float r = FractionBetween(animationCurve.FirstKeyTime(), animationCurve.LastKeyTime(), f);
        // Beyond r the direction gets length 1; at or below r it keeps its own length, so the step
        // shrinks with the distance left. With r 0.5, speed 2 and a 0.02 s frame, distance 3 gives
        // a step of 0.02 and distance 0.25 gives 0.005.
        if (distance > r) direction = UnitOrZero(direction * r * speed);
        step = direction * r * frameTime * speed;
    } else {
        step = UnitOrZero(direction) * frameTime * speed;
    }
    transfrom.SetPosition(transfrom.Position() + step);
}

gb::SceneObject& TransformExtentions::GetParentWithTag(gb::SceneObject& StartingNode, std::string_view searchTag) {
    gb::SceneObject* result = &StartingNode;
    // The walk continues to the root after a match, so a higher match replaces a lower one.
    for (gb::SceneObject* o = StartingNode.Parent(); o; o = o->Parent())
        if (o->tag == searchTag) result = o;
    return *result;
}

}  // namespace Quillmark
