#pragma once
// ProjectionBlender: on a camera's object, blends that camera's projection matrix element by
// element to a target matrix over a duration of scaled time. A new blend cancels the running one
// and starts from whatever matrix the camera holds at that moment; the last step sets the target
// exactly, so a finished blend leaves no rounding behind.
#include "platform/math/math_types.hpp"
#include "platform/routine/frame_routine.hpp"
#include "platform/scene/component.hpp"

namespace gb {

class Camera;

class ProjectionBlender final : public Component {
public:
    // Starts blending the camera on this object from its current projection to `target` over
    // `duration` seconds. A duration of 0 or less sets the target at once.
    void BlendToMatrix(const Mat4& target, float duration);
    // A blend is running (it stops early when the object is deactivated).
    bool IsBlending() const;

    // For the class registration, which reaches fields by member pointer.
    static auto FromField() { return &ProjectionBlender::m_from; }
    static auto TargetField() { return &ProjectionBlender::m_target; }
    static auto DurationField() { return &ProjectionBlender::m_duration; }
    static auto StartTimeField() { return &ProjectionBlender::m_startTime; }

private:
    FrameRoutine Blend(Ref<Camera> camera);

    // Runtime.
    Mat4 m_from{1.0f};
    Mat4 m_target{1.0f};
    float m_duration = 0;
    double m_startTime = 0;
    RoutineId m_routine = 0;
};

// The element-wise blend of two matrices: a + (b - a) * t, t not held to any range.
Mat4 LerpMatrix(const Mat4& a, const Mat4& b, float t);

}  // namespace gb
