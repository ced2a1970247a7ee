#include "platform/render/projection_blender.hpp"

#include <glm/gtc/type_ptr.hpp>

#include "platform/scene/class_registry.hpp"
#include "platform/render/camera.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/game_time.hpp"
#include "platform/services/log.hpp"

namespace gb {

GB_REGISTER_COMPONENT(ProjectionBlender) {
    cls.Field("m_from", ProjectionBlender::FromField(), FieldRole::Runtime);
    cls.Field("m_target", ProjectionBlender::TargetField(), FieldRole::Runtime);
    cls.Field("m_duration", ProjectionBlender::DurationField(), FieldRole::Runtime);
    cls.Field("m_startTime", ProjectionBlender::StartTimeField(), FieldRole::Runtime);
}

// Over the sixteen numbers in a row, which the compiler does four at a time (column by column
// through glm's vectors it did them one by one); each is worked out as before.
Mat4 LerpMatrix(const Mat4& a, const Mat4& b, float t) {
    Mat4 out;
    const float* from = glm::value_ptr(a);
    const float* to = glm::value_ptr(b);
    float* blended = glm::value_ptr(out);
    for (int i = 0; i < 16; ++i) blended[i] = from[i] + (to[i] - from[i]) * t;
    return out;
}

bool ProjectionBlender::IsBlending() const { return m_routine != 0 && GetScene().Routines().IsRunning(m_routine); }

void ProjectionBlender::BlendToMatrix(const Mat4& target, float duration) {
    Camera* camera = Object().GetComponent<Camera>();
    if (!camera) {
        GetLog().Error("ProjectionBlender: " + Object().Path() + " has no Camera to blend");
        return;
    }
    if (m_routine) StopRoutine(m_routine);
    m_from = camera->ProjectionMatrix();
    m_target = target;
    m_duration = duration;
    m_startTime = Time().time;
    m_routine = StartRoutine(Blend(Ref<Camera>(camera)));
}

FrameRoutine ProjectionBlender::Blend(Ref<Camera> camera) {
    for (double elapsed = 0; elapsed < m_duration; elapsed = Time().time - m_startTime) {
        if (!camera) co_return;  // the camera component was removed mid-blend
        camera->SetProjectionMatrix(LerpMatrix(m_from, m_target, static_cast<float>(elapsed / m_duration)));
        co_await NextFrame{};
    }
    if (camera) camera->SetProjectionMatrix(m_target);
}

}  // namespace gb
