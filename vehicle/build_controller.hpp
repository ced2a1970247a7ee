#pragma once
// BuildController: marks a vehicle holder built from the grid. The assembly adds it to every
// holder it creates; it has no fields and no behaviour.
#include "platform/scene/component.hpp"

namespace gb {

class BuildController final : public Component {};

}  // namespace gb
