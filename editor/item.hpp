#pragma once
// Item: one buildable part of the catalogue, listed in the level data's "items" section and named
// "item:<id>". Shared, read-only level data: every scene of the run points at the same record.
#include "platform/scene/level_refs.hpp"

namespace gb {

struct Item final : Record {
    static constexpr const char* kSection = "items";
    static constexpr const char* kPrefix = "item";

    // Picture of the part: on its stack, while dragged and on the grid.
    SpriteRef SpriteIcon;
    // A second picture drawn just beneath the part sprite by an overlay sprite; may be none.
    SpriteRef SecondaryOverlayIcon;
    // The 3D section built for this part when the fight starts; may be none (left out).
    TemplateRef ObjectPrefab;
    // Price of one part, shown with a "$".
    int Value = 0;
};

}  // namespace gb
