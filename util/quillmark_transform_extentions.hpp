#pragma once
// Quillmark.TransformExtentions: blending, moving and searching scene object transforms. The
// vehicle assembly blends the camera onto the fight pose with LerpTransform and the boxing glove
// finds a struck section's vehicle with GetParentWithTag. Positions and rotations are world values.
#include <string_view>

#include "platform/math/curve.hpp"
#include "platform/math/math_types.hpp"

namespace gb {
class SceneObject;
}  // namespace gb

namespace Quillmark {

class TransformExtentions final {
public:
    TransformExtentions() = delete;

    // Moves `transform` the share `ratio` (held to 0..1) of the way to `target`: world position
    // and local scale linearly, world rotation by the normalised linear blend. 1 copies the
    // target's pose and scale; 0 changes nothing.
    static void LerpTransform(gb::SceneObject& transform, const gb::SceneObject& target, float ratio);

    // One frame's move towards `target` at `speed` units per second of frame time. Inside
    // `slowDownDistance` the curve slows the move: its value at the share of that distance already
    // covered, taken as a fraction r of the curve's key-time range, scales the step (and a step
    // of at most r·speed·dt ends once the remaining distance is no more than r). A curve of fewer
    // than two keys leaves the speed alone.
    static void AdaptiveMoveTowardsPosition(gb::SceneObject& transfrom, gb::Vec3 target,
                                            const gb::Curve& animationCurve, float speed, float slowDownDistance);

    // The outermost ancestor of `StartingNode` tagged `searchTag`, or `StartingNode` itself when no
    // ancestor is. The starting node's own tag is never compared.
    static gb::SceneObject& GetParentWithTag(gb::SceneObject& StartingNode, std::string_view searchTag);
};

}  // namespace Quillmark
