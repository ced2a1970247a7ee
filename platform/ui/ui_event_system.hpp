#pragma once
// UiEventSystem: turns the primary pointer into UI events, once per frame in the UI phase.
//
// Hit test: every pointer target (a UiImage or TextLabel with raycastTarget, enabled, on an
// active object under a canvas) is tested topmost first — canvases of higher sorting order
// first, then, within a canvas, later siblings before earlier ones and children before their
// parents. Targets under a fade group that does not block the pointer are skipped. A world
// canvas's rects are projected through its camera.
//
// Events go to the enabled components that handle them on the hit object, or on its nearest
// ancestor that has such a component:
//   press:    pointer down to the receiver under the pointer;
//   drag:     once the held pointer has moved more than kDragThreshold pixels from where it went
//             down, drag begin (then drag, every frame it moves) to the drag receiver found at the
//             press; a drag cancels the click;
//   release:  pointer up to the press receiver; click, when the release lands on the press
//             receiver and no drag began; then, after a drag, the drop to the receiver under the
//             pointer, naming the dragged object, and only after it the drag end.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/math_types.hpp"
#include "platform/scene/ref.hpp"
#include "platform/scene/scene.hpp"
#include "platform/ui/fade_group.hpp"
#include "platform/ui/pointer_event.hpp"

namespace gb {

class Canvas;
class CanvasView;
class Input;

struct UiHit {
    Ref<SceneObject> object;  // the object of the target
    Ref<Component> target;    // the UiImage or TextLabel hit
};

class UiEventSystem final : public SceneSystem {
public:
    static constexpr float kDragThreshold = 10;  // pixels

    explicit UiEventSystem(Scene& scene);
    ~UiEventSystem() override;
    UiEventSystem(const UiEventSystem&) = delete;
    UiEventSystem& operator=(const UiEventSystem&) = delete;

    // Adds an event system to the scene; canvases already in it are found too.
    static UiEventSystem& Install(Scene& scene);
    static UiEventSystem* Of(const Scene& scene) { return scene.System<UiEventSystem>(); }
    // The event system of the newest scene still alive, for helpers that reach no scene.
    static UiEventSystem* Current();

    void UiEvents() override;
    void ComponentChanged(Component& component) override;

    // Every target under a screen point, topmost first, appended to `hits`.
    void RaycastAll(Vec2 screen, std::vector<UiHit>& hits);
    // The object of the topmost target under a screen point, or null.
    SceneObject* TopmostAt(Vec2 screen);
    // Whether any target lies under the pointer's current position.
    bool IsPointerOverTarget();

    // The event following the pointer since its last press (for tests and tools).
    const PointerEvent& Event() const { return m_event; }

private:
    struct Target {
        Component* graphic;
        SceneObject* object;
        Vec2 corners[4];
    };
    struct Pass {
        Canvas* canvas;
        size_t order;  // registration order breaks sorting-order ties: the newer canvas on top
    };

    // Fills m_targets in drawing order (bottom first); valid for this call only.
    void CollectTargets();
    // `projection` takes the object's own space to pixels or clip space (see CanvasView).
    void CollectUnder(SceneObject& object, const Mat4& projection, FadeState fade, const Canvas& canvas,
                      const CanvasView& view);
    void Press(Vec2 position);
    void HeldAt(Vec2 position);
    void Release(Vec2 position);
    void Send(const Ref<SceneObject>& receiver, uint8_t handler);

    Scene& m_scene;
    static constexpr size_t kCanvasRoom = 256;
    std::vector<Ref<Canvas>> m_canvases;
    // Per-call scratch, kept for its capacity.
    std::vector<Pass> m_passes;
    std::vector<Target> m_targets;
    // Pointer state across frames.
    PointerEvent m_event;
    bool m_tracking = false;  // a press this system saw is still held
    bool m_eligibleForClick = false;
    Vec2 m_lastPosition{0, 0};
};

}  // namespace gb
