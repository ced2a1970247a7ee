#pragma once
// Quillmark.UserInterface: the canvas a UI element belongs to. The drag and drop of the build
// phase reads its canvas's scale factor through it.

namespace gb {
class Canvas;
class SceneObject;
}  // namespace gb

namespace Quillmark {

class UserInterface final {
public:
    UserInterface() = delete;

    // The outermost canvas on the element or on its active ancestors (canvases on inactive ones
    // are passed over), or null when there is none.
    static gb::Canvas* GetCanvasOfUIElement(const gb::SceneObject& UiElement);
};

}  // namespace Quillmark
