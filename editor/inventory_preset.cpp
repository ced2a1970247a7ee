#include "editor/inventory_preset.hpp"

#include "platform/scene/class_registry.hpp"

namespace gb {

GB_REGISTER_RECORD(InventoryPreset) {
    cls.Field("Components", &InventoryPreset::Components);
    cls.Field("StartingObjects", &InventoryPreset::StartingObjects);
    cls.Field("ObjectPositions", &InventoryPreset::ObjectPositions);
}

}  // namespace gb
