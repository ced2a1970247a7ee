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

namespace {
// A window point in drawable pixels from the box's top-left corner.
Vec2 InBox(const Letterbox& box, Vec2 window, Vec2 windowToDrawable) {
    const Vec2 pixel = window * windowToDrawable;
    return {pixel.x - static_cast<float>(box.x), pixel.y - static_cast<float>(box.y)};
}
}  // namespace

Vec2 Letterbox::ToDesign(Vec2 window, Vec2 windowToDrawable, Vec2 design) const {
    if (width <= 0 || height <= 0) return {0, 0};
    // The box maps onto the design screen exactly, whatever rounding made its size; y flips to
    // the game's bottom-left origin.
    const Vec2 p = InBox(*this, window, windowToDrawable);
    const Vec2 unit{p.x / static_cast<float>(width), p.y / static_cast<float>(height)};
    return {unit.x * design.x, (1.0f - unit.y) * design.y};
}

bool Letterbox::Shows(Vec2 window, Vec2 windowToDrawable) const {
    const Vec2 p = InBox(*this, window, windowToDrawable);
    return p.x >= 0 && p.y >= 0 && p.x <= static_cast<float>(width) && p.y <= static_cast<float>(height);
}

}  // namespace gb
