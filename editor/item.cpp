/*
 * Binds a catalogue part's pictures, template and price to the field names used in level data.
 */
#include "editor/item.hpp"

#include "platform/scene/class_registry.hpp"

namespace gb {

GB_REGISTER_RECORD(Item) {
    cls.Field("SpriteIcon", &Item::SpriteIcon);
    cls.Field("SecondaryOverlayIcon", &Item::SecondaryOverlayIcon);
    cls.Field("ObjectPrefab", &Item::ObjectPrefab);
    cls.Field("Value", &Item::Value);
}

}  // namespace gb
