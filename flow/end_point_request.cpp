#include "flow/end_point_request.hpp"

#include "flow/level_manager.hpp"
#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/services/log.hpp"

namespace gb {

GB_REGISTER_COMPONENT(EndPointRequest) {}

void EndPointRequest::Start() {
    if (LevelManager* manager = LevelManager::Instance.Get()) manager->SetEndPosition(Object().Position().z);
    else GetLog().Error("EndPointRequest: no LevelManager in this scene to take the end position");
}

}  // namespace gb
