#include "platform/ui/button.hpp"

#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/services/log.hpp"
#include "platform/ui/fade_group.hpp"
#include "platform/ui/pointer_event.hpp"

namespace gb {

GB_REGISTER_COMPONENT(Button) {
    cls.Field("onClick", &Button::onClick);
    cls.Operation("Click", &Button::Click);
}

void Button::OnPointerClick(PointerEvent& event) {
    if (!IsInteractable()) return;
    event.Use();
    Click();
}

bool Button::IsInteractable() const { return EffectiveFade(Object()).interactable; }

void Button::Click() {
    // A binding may change the list (a screen swapping its buttons); the copy keeps this click whole.
    const std::vector<ButtonBinding> bindings = onClick;
    for (size_t i = 0; i < bindings.size(); ++i) {
        std::string error;
        if (!bindings[i].Invoke(error))
            GetLog().Error("Button " + Object().Path() + ": onClick[" + std::to_string(i) + "]: " + error);
    }
}

}  // namespace gb
