#include "vehicle/build_filtering.hpp"

#include <algorithm>

#include <glm/geometric.hpp>

#include "combat/health.hpp"
#include "flow/game_manager.hpp"
#include "platform/physics/physics_body.hpp"
#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene.hpp"  // AddComponent<T>'s definition
#include "platform/scene/scene_object.hpp"

namespace gb {

GB_REGISTER_COMPONENT(BuildFiltering) {
    cls.Field("m_AcceptableDistance", &BuildFiltering::m_AcceptableDistance, FieldRole::Runtime);
    cls.Operation("FilterBuild", &BuildFiltering::FilterBuild);
    cls.Operation("PrivateFilter", &BuildFiltering::PrivateFilter);
}

namespace {
constexpr float kFilterDelay = 0.1f;  // by then a destroyed section has left the hierarchy
// Cut-loose sections spin about world x as they fall, in the continuous-force mode.
constexpr Vec3 kLooseTorque{25, 0, 0};

bool Contains(const std::vector<SceneObject*>& list, const SceneObject* o) {
    return std::find(list.begin(), list.end(), o) != list.end();
}

// A weapon part may hold its weapon on an object of its own inside the part (a mace turned to face
// ahead, a glove that slides out): the mounted tag comes off every one of them.
void Unmount(SceneObject& o) {
    if (o.tag == "InBuildWeapon") o.tag = "Untagged";
    for (SceneObject* child : o.Children()) Unmount(*child);
}
}  // namespace

void BuildFiltering::Start() {
    if (GameManager::Instance) m_AcceptableDistance = GameManager::Instance->c_AcceptableDistanceBetweenSections;
    FilterBuild();
}

void BuildFiltering::FilterBuild() { Invoke("PrivateFilter", kFilterDelay); }

void BuildFiltering::PrivateFilter() {
    const std::vector<SceneObject*> children(Object().Children().begin(), Object().Children().end());
    SceneObject* core = nullptr;
    for (SceneObject* child : children)
        if (child->tag == "Player") core = child;
    if (!core) return;
    const std::vector<SceneObject*> joined = Joined(children, *core);
    for (SceneObject* child : children)
        if (!Contains(joined, child)) CutLoose(*child);
    if (joined.size() <= 1)
        if (auto* health = core->GetComponent<Health>()) health->KillPlayer();
}

// Grows the joined list from the core until a pass adds nothing; members added during a pass are
// visited in that same pass, so the result does not depend on the children's order.
std::vector<SceneObject*> BuildFiltering::Joined(const std::vector<SceneObject*>& children, SceneObject& core) const {
    std::vector<SceneObject*> joined{&core};
    for (bool added = true; added;) {
        added = false;
        for (size_t a = 0; a < joined.size(); ++a) {
            const Vec3 from = joined[a]->Position();
            for (SceneObject* c : children) {
                if (glm::distance(from, c->Position()) < m_AcceptableDistance && !Contains(joined, c)) {
                    joined.push_back(c);
                    added = true;
                }
            }
        }
    }
    return joined;
}

void BuildFiltering::CutLoose(SceneObject& section) {
    section.SetParent(nullptr, true);
    PhysicsBody* body = section.GetComponent<PhysicsBody>();
    if (body) body->isKinematic = false;
    else body = &section.AddComponent<PhysicsBody>();
    // A detached mace or flamethrower acts only while tagged as mounted, so it stops here.
    Unmount(section);
    body->AddTorque(kLooseTorque, ForceMode::Force);
}

}  // namespace gb
