#pragma once
// ObjectTemplate: a ready-made object tree read from level data. Its components are prototypes,
// configured from the data but never run; an instance gets fresh components with their
// configured fields copied, and references into the tree remapped onto the new objects.
#include <memory>
#include <string>
#include <vector>

#include "platform/math/math_types.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/scene_object.hpp"

namespace gb {

class ClassInfo;

struct ProtoComponent {
    const ClassInfo* cls = nullptr;
    std::unique_ptr<Component> instance;
    bool enabled = true;
};

struct ObjectProto {
    std::string id;
    std::string name = "Object";
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{0, 0, 0};
    Quat rotation = kIdentityQuat;
    Vec3 scale{1, 1, 1};
    RectLayout rect;
    int parent = -1;  // index of the parent in the same template; -1 for a root
    std::vector<ProtoComponent> components;
};

class ObjectTemplate {
public:
    std::string name;
    // Parents come before their children, siblings in order: a depth-first walk of the tree.
    std::vector<ObjectProto> objects;
};

}  // namespace gb
