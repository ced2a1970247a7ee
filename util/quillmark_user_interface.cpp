#include "util/quillmark_user_interface.hpp"

#include "platform/scene/scene_object.hpp"
#include "platform/ui/canvas.hpp"

namespace Quillmark {

gb::Canvas* UserInterface::GetCanvasOfUIElement(const gb::SceneObject& UiElement) {
    // Nearest first; the last one found is the outermost.
    gb::Canvas* found = nullptr;
    for (const gb::SceneObject* o = &UiElement; o; o = o->Parent()) {
        if (!o->ActiveInHierarchy()) continue;
        for (const auto& c : o->Components())
            if (auto* canvas = dynamic_cast<gb::Canvas*>(c.get())) found = canvas;
    }
    return found;
}

}  // namespace Quillmark
