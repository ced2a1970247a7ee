#include "platform/window/letterbox.hpp"

#include <algorithm>
#include <cmath>

namespace gb {

Letterbox Letterbox::Fit(Vec2 drawable, Vec2 design) {
    Letterbox box;
    if (!(design.x > 0 && design.y > 0 && drawable.x > 0 && drawable.y > 0)) return box;
    box.scale = std::min(drawable.x / design.x, drawable.y / design.y);
    box.width = static_cast<int>(std::lround(design.x * box.scale));
    box.height = static_cast<int>(std::lround(design.y * box.scale));
    box.x = (static_cast<int>(drawable.x) - box.width) / 2;
    box.y = (static_cast<int>(drawable.y) - box.height) / 2;
    return box;
}

std::optional<Vec2> Letterbox::ToDesign(Vec2 window, Vec2 windowToDrawable, Vec2 design) const {
    if (width <= 0 || height <= 0) return std::nullopt;
    const Vec2 pixel = window * windowToDrawable;
    const Vec2 inBox{pixel.x - static_cast<float>(x), pixel.y - static_cast<float>(y)};
    if (inBox.x < 0 || inBox.y < 0 || inBox.x > static_cast<float>(width) || inBox.y > static_cast<float>(height))
        return std::nullopt;
    // The box maps onto the design screen exactly, whatever rounding made its size; y flips to
    // the game's bottom-left origin.
    const Vec2 unit{inBox.x / static_cast<float>(width), inBox.y / static_cast<float>(height)};
    return Vec2{unit.x * design.x, (1.0f - unit.y) * design.y};
}

}  // namespace gb
