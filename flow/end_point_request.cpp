#include "flow/end_point_request.hpp"

#include "flow/level_bar_tracking.hpp"
#include "flow/level_manager.hpp"
#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/services/log.hpp"

namespace gb {

GB_REGISTER_COMPONENT(EndPointRequest) {}

void EndPointRequest::Start() {
    LevelManager* manager = LevelManager::Instance.Get();
    if (!manager) {
        GetLog().Error("EndPointRequest: no LevelManager in this scene to take the end position");
        return;
    }
    // The end is measured along the axis the bar measures the tracked object along; the manager
    // reports a missing bar itself.
    const Vec3 at = Object().Position();
    const LevelBarTracking* bar = manager->Object().GetComponent<LevelBarTracking>();
    manager->SetEndPosition(bar ? bar->AlongAxis(at) : at.z);
}

}  // namespace gb
