#pragma once
#include "platform/scene/component.hpp"

namespace gb {

// EndPointRequest: a marker whose world coordinate along the progress bar's axis is the level's
// end position, handed to the bar through LevelManager on its first frame.
class EndPointRequest final : public Component {
public:
    void Start() override;
};

}  // namespace gb
