#pragma once
// EnemyPrefab: one opponent design, listed in the level data's "enemies" section and named
// "enemy:<id>": its picture for the build screen, its vehicle template and where it spawns.
#include "platform/math/math_types.hpp"
#include "platform/scene/level_refs.hpp"

namespace gb {

struct EnemyPrefab final : Record {
    static constexpr const char* kSection = "enemies";
    static constexpr const char* kPrefix = "enemy";

    SpriteRef StartScreenDisplayIcon;
    TemplateRef EnemyObjectPrefab;
    Vec3 InstanceLocation{0, 0, 0};    // used when the template's own position is not
    bool InheritLocationFromPrefab = true;

    SpriteRef GetStartScreenDisplaySprite() const { return StartScreenDisplayIcon; }
    TemplateRef GetEnemyObjectPrefab() const { return EnemyObjectPrefab; }
    // The template's own world position, or InstanceLocation when it is not inherited.
    Vec3 GetPosition() const;
};

}  // namespace gb
