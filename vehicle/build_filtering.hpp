#pragma once
// BuildFiltering: keeps a vehicle in one piece by a distance rule. It sits on a vehicle's root and
// works on the root's direct children, its sections: a section is joined when a chain of sections,
// each closer than the joining distance to the next, leads from it to the core (the last child
// tagged "Player"). Every other section is cut loose to tumble away as a free body, and a core
// left standing alone is dealt a delayed killing blow.
//
// The test is a distance between pivots and not a contact: sections need not touch, and nothing
// between them counts, so the rule reads the same for a vehicle at rest and one in a collision.
#include <vector>

#include "platform/scene/component.hpp"

namespace gb {

class BuildFiltering final : public Component {
public:
    // Runtime: copied from the referee on the first frame and kept.
    float m_AcceptableDistance = 0;

    void Start() override;

    // Schedules one pass 0.1 s later; every call schedules its own.
    void FilterBuild();
    // One pass; public only so that the delayed call can reach it by name.
    void PrivateFilter();

private:
    std::vector<SceneObject*> Joined(const std::vector<SceneObject*>& children, SceneObject& core) const;
    static void CutLoose(SceneObject& section);
};

}  // namespace gb
