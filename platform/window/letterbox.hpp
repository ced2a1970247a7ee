#pragma once
// Letterbox: the design screen (the game's pixels, 1080x1920 by default) shown whole in a window
// of any shape, as large as fits, centred, with black bars on the two other sides. Pointer
// positions go back through the same rectangle, so what a hit test finds is what is drawn there.
#include "platform/math/math_types.hpp"

namespace gb {

struct Letterbox {
    // Where the design screen lands, in drawable pixels from the window's top-left corner.
    int x = 0, y = 0, width = 0, height = 0;
    float scale = 1;  // drawable pixels per design pixel

    // For a drawable of `drawable` pixels showing a design screen of `design` pixels.
    static Letterbox Fit(Vec2 drawable, Vec2 design);

    // A window point (window coordinates from the top-left, as the window system reports them) in
    // design pixels from the bottom-left; points on the bars map beyond the design screen's edges.
    // `windowToDrawable` is drawable pixels per window coordinate (above 1 on high-density
    // displays).
    Vec2 ToDesign(Vec2 window, Vec2 windowToDrawable, Vec2 design) const;
    // Whether a window point lies on the picture rather than on a bar.
    bool Shows(Vec2 window, Vec2 windowToDrawable) const;
};

}  // namespace gb
