#pragma once
// Button: runs its onClick bindings when clicked. It is pressed through a pointer target on its
// own object or on a descendant, and clicks when press and release land on it with no drag in
// between. Under a fade group that is not interactable it ignores presses.
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/ui/button_binding.hpp"

namespace gb {

class Button final : public Component {
public:
    // Configured in the level data.
    std::vector<ButtonBinding> onClick;

    void OnPointerClick(PointerEvent& event) override;

    // Every enabled fade group above lets it be pressed.
    bool IsInteractable() const;
    // Runs every binding in list order; a binding that fails is logged and the rest still run.
    void Click();
};

}  // namespace gb
