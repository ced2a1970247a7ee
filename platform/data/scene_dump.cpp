/*
 * Writes the running scene out as JSON. DumpScene adds the frame header and passes each object the
 * scene visits to DumpObject, which writes its pose, its parent and its components' registered
 * fields. Objects land in one flat array, so the tree is carried by uids and not by nesting.
 */
#include "platform/data/scene_dump.hpp"

#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/game_time.hpp"

namespace gb {

Json DumpObject(const SceneObject& o) {
    Json j = Json::object();
    j["uid"] = o.Uid();
    j["path"] = o.Path();
    j["name"] = o.name;
    j["tag"] = o.tag;
    j["layer"] = o.layer;
    j["active"] = o.ActiveSelf();
    j["activeInHierarchy"] = o.ActiveInHierarchy();
    j["position"] = FieldCodec<Vec3>::Dump(o.Position());
    j["localPosition"] = FieldCodec<Vec3>::Dump(o.LocalPosition());
    j["rotation"] = FieldCodec<Quat>::Dump(o.Rotation());
    j["localScale"] = FieldCodec<Vec3>::Dump(o.LocalScale());
    // The key is left out for objects without a rect, so readers must treat it as optional.
    if (o.rect.present) {
        j["rect"] = {{"size", FieldCodec<Vec2>::Dump(o.rect.size)}, {"pivot", FieldCodec<Vec2>::Dump(o.rect.pivot)}};
    }
    // Paths repeat among siblings of one name; the parent's uid rebuilds the tree exactly.
    j["parent"] = o.Parent() ? Json(o.Parent()->Uid()) : Json(nullptr);
    Json components = Json::array();
    for (const auto& c : o.Components()) {
        Json cj = Json::object();
        cj["type"] = c->Class().name;
        cj["enabled"] = c->Enabled();
        Json fields = Json::object();
        // Field dumpers take an untyped pointer, so the class's own hook first converts the
        // Component pointer to the address they expect. It takes a non-const pointer, hence the
        // cast.
        const void* self = c->Class().self(const_cast<Component*>(c.get()));
        for (const FieldInfo& f : c->Class().fields) fields[f.name] = f.dump(self);
        cj["fields"] = std::move(fields);
        components.push_back(std::move(cj));
    }
    j["components"] = std::move(components);
    return j;
}

Json DumpScene(const Scene& scene, int64_t frame) {
    Json j = Json::object();
    j["frame"] = frame;
    j["time"] = scene.Time().time;
    j["scene"] = scene.Name();
    Json objects = Json::array();
    scene.ForEachObject([&](SceneObject& o) { objects.push_back(DumpObject(o)); });
    j["objects"] = std::move(objects);
    return j;
}

}  // namespace gb
