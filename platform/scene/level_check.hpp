#pragma once
// LevelCheck: what a class's level-data check (ClassBuilder::Validate) sees and reports through.
// The loader runs every check after all fields are read, for each prototype component (in the
// scene's own objects and in templates) and each record, and `gridbrawl check` prints the result.
//
//   cls.Validate([](const Spawner& s, LevelCheck& check) {
//       check.AtMost("count", s.count, 1000, "spawns");
//       if (s.interval == 0) check.Warning("interval", "spawns every frame");
//   });
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/math/math_types.hpp"
#include "platform/scene/class_registry.hpp"
#include "platform/scene/object_template.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class LevelCheck {
public:
    virtual ~LevelCheck() = default;

    // Problems at the checked instance's JSON path, or at one of its fields (`field` empty: the
    // instance itself; "Components[2]" for a part of a field). Errors refuse the level; warnings
    // are printed by `check` and logged on load, and the level runs as written.
    virtual void Error(std::string_view field, std::string_view what) = 0;
    virtual void Warning(std::string_view field, std::string_view what) = 0;
    // An upper bound of a configured size that makes objects: an error naming the field and the
    // bound when `value` lies above it.
    bool AtMost(std::string_view field, int64_t value, int64_t max, std::string_view what) {
        if (value <= max) return true;
        Error(field, std::to_string(value) + " " + std::string(what) + " are more than the " + std::to_string(max) +
                         " allowed");
        return false;
    }

    // Whether the checked component is one of the scene's own objects' (not a template's, whose
    // instances are placed at run time).
    virtual bool InScene() const = 0;
    // The scene object a reference read from level data names, or null (none, or a template's).
    virtual const ObjectProto* SceneObjectOf(const Ref<SceneObject>& reference) const = 0;
    // Where a scene object stands in the world when the level starts.
    virtual Vec3 WorldPosition(const ObjectProto& sceneObject) const = 0;
    // Every component of a class among the scene's own objects, with the object it sits on.
    virtual void ForEachSceneComponent(const ClassInfo& cls,
                                       const std::function<void(const Component&, const ObjectProto&)>& fn) const = 0;

    template <class C>
    void ForEachInScene(const std::function<void(const C&, const ObjectProto&)>& fn) const {
        ForEachSceneComponent(ClassOf<C>(), [&](const Component& c, const ObjectProto& o) {
            fn(static_cast<const C&>(c), o);
        });
    }
};

}  // namespace gb
