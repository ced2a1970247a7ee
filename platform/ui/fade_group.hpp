#pragma once
// FadeGroup: fades a whole UI subtree and gates its pointer input. What it sets holds for every
// descendant: alphas multiply down the tree, and one group that is not interactable, or that does
// not block the pointer, anywhere above an element is enough to make it so. A disabled group
// counts for nothing.
#include "platform/scene/component.hpp"

namespace gb {

class SceneObject;

class FadeGroup final : public Component {
public:
    // Configured in the level data.
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;  // false: the pointer passes through every target below
};

// What the enabled fade groups on an object and its ancestors add up to.
struct FadeState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    // This state with the group of one more object below taken in.
    void Include(const FadeGroup& group) {
        alpha *= group.alpha;
        interactable = interactable && group.interactable;
        blocksRaycasts = blocksRaycasts && group.blocksRaycasts;
    }
    void IncludeObject(const SceneObject& object);
};

// The state every enabled group from the root down to `object` (itself included) gives it.
FadeState EffectiveFade(const SceneObject& object);

}  // namespace gb
