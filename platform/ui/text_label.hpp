#pragma once
// TextLabel: a line or block of text on a UI rect. Unlike an image it takes no pointer hits
// unless raycastTarget is set.
#include <string>

#include "platform/scene/field_codec.hpp"
#include "platform/math/math_types.hpp"
#include "platform/scene/component.hpp"

namespace gb {

enum class TextAlignment {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

class TextLabel final : public Component {
public:
    // Configured in the level data.
    std::string text;
    Rgba color{0, 0, 0, 1};
    int fontSize = 14;  // pixels
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool raycastTarget = false;
};

}  // namespace gb

GB_ENUM_NAMES(gb::TextAlignment, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
              "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight");
