/*
 * Registers BuildController with an empty body, as it has no fields.
 */
#include "vehicle/build_controller.hpp"

#include "platform/scene/class_registry.hpp"

namespace gb {

GB_REGISTER_COMPONENT(BuildController) {}

}  // namespace gb
