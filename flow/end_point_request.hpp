#pragma once
#include "platform/scene/component.hpp"

namespace gb {

// EndPointRequest: a marker whose world z is the level's end position, handed to the level's
// progress bar through LevelManager on its first frame.
class EndPointRequest final : public Component {
public:
    void Start() override;
};

}  // namespace gb
