#include "driving/enemy_prefab.hpp"

#include "platform/scene/class_registry.hpp"
#include "platform/scene/object_template.hpp"

namespace gb {

GB_REGISTER_RECORD(EnemyPrefab) {
    cls.Field("StartScreenDisplayIcon", &EnemyPrefab::StartScreenDisplayIcon);
    cls.Field("EnemyObjectPrefab", &EnemyPrefab::EnemyObjectPrefab);
    cls.Field("InstanceLocation", &EnemyPrefab::InstanceLocation);
    cls.Field("InheritLocationFromPrefab", &EnemyPrefab::InheritLocationFromPrefab);
}

// A template's root comes first in its list of objects, and a root's position is a world one.
Vec3 EnemyPrefab::GetPosition() const {
    if (!InheritLocationFromPrefab || !EnemyObjectPrefab || EnemyObjectPrefab.tmpl->objects.empty())
        return InstanceLocation;
    return EnemyObjectPrefab.tmpl->objects.front().position;
}

}  // namespace gb
