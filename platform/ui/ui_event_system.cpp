/*
 * Turns the pointer's state in each frame into press, drag, drop and click events on scene
 * objects. Every hit test rebuilds the target list in drawing order, bottom to top, and searches
 * it backwards, so the topmost match wins. Press picks the receivers, HeldAt starts and continues
 * a drag, and Release ends it; all three share m_event and run only in that order. Receivers are
 * held as references because a handler may destroy them between events.
 */
#include "platform/ui/ui_event_system.hpp"

#include <algorithm>

#include "platform/scene/class_registry.hpp"
#include "platform/services/input.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/pointer_handlers.hpp"
#include "platform/ui/text_label.hpp"
#include "platform/ui/ui_image.hpp"
#include "platform/ui/ui_layout.hpp"

namespace gb {

namespace {

// Event systems alive, oldest first; Current() is the newest.
std::vector<UiEventSystem*>& Live() {
    static std::vector<UiEventSystem*> live;
    return live;
}

bool IsPointerTarget(const Component& c) {
    // Only images and labels can be hit, and only when they ask for it; other components are
    // passed over.
    if (!c.Enabled()) return false;
    if (&c.Class() == &ClassOf<UiImage>()) return static_cast<const UiImage&>(c).raycastTarget;
    if (&c.Class() == &ClassOf<TextLabel>()) return static_cast<const TextLabel&>(c).raycastTarget;
    return false;
}

// A canvas draws its own tree unless an enabled canvas above it already does.
bool IsRootCanvas(const Canvas& canvas) {
    if (!canvas.Enabled() || !canvas.Object().ActiveInHierarchy()) return false;
    return Canvas::RootOf(canvas.Object()) == &canvas;
}

// Whether p lies inside (or on the edge of) the convex quad, in either winding.
bool QuadContains(const Vec2 (&q)[4], Vec2 p) {
    // The sign tells on which side of an edge p lies, and mixed signs mean outside. For a square
    // from (0, 0) to (10, 10), the point (5, 5) gives 50 on every edge, while (15, 5) gives 50 on
    // the first and -50 on the second.
    bool anyPositive = false, anyNegative = false;
    for (int i = 0; i < 4; ++i) {
        const Vec2 a = q[i], b = q[(i + 1) % 4];
        const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        anyPositive = anyPositive || cross > 0;
        anyNegative = anyNegative || cross < 0;
    }
    return !(anyPositive && anyNegative);
}

bool IsDegenerate(const Vec2 (&q)[4]) {
    // Zero area must be kept out of the targets: a quad shrunk to a point gives zero for every
    // edge, so QuadContains would accept any point.
    const Vec2 u = q[1] - q[0], v = q[3] - q[0];
    return u.x * v.y - u.y * v.x == 0.0f;
}

}  // namespace

UiEventSystem::UiEventSystem(Scene& scene) : m_scene(scene) {
    Live().push_back(this);
    // Damage numbers and labels each bring a canvas: room for a fight's worth.
    m_canvases.reserve(kCanvasRoom);
    m_passes.reserve(kCanvasRoom);
}

// Leaving the list makes the next newest system current again.
UiEventSystem::~UiEventSystem() { std::erase(Live(), this); }

UiEventSystem& UiEventSystem::Install(Scene& scene) {
    auto system = std::make_unique<UiEventSystem>(scene);
    // Taken before the move below, which empties `system`; the object itself stays at its address.
    UiEventSystem& installed = *system;
    scene.ForEachObject([&installed](SceneObject& o) {
        for (const auto& c : o.Components()) installed.ComponentChanged(*c);
    });
    scene.AddSystem(std::move(system));
    return installed;
}

UiEventSystem* UiEventSystem::Current() { return Live().empty() ? nullptr : Live().back(); }

void UiEventSystem::ComponentChanged(Component& component) {
    if (&component.Class() != &ClassOf<Canvas>()) return;
    const Ref<Canvas> canvas(static_cast<Canvas&>(component));
    // A canvas is listed once, however often it is reported. Disabled ones stay listed, since
    // whether a canvas draws is decided at each hit test.
    if (std::find(m_canvases.begin(), m_canvases.end(), canvas) == m_canvases.end()) m_canvases.push_back(canvas);
}

// --- Hit test ---------------------------------------------------------------------------------

void UiEventSystem::CollectTargets() {
    m_targets.clear();
    m_passes.clear();
    // Destroyed canvases go first, because the loop below dereferences every entry.
    std::erase_if(m_canvases, [](const Ref<Canvas>& c) { return !c; });
    for (size_t i = 0; i < m_canvases.size(); ++i)
        if (IsRootCanvas(*m_canvases[i])) m_passes.push_back({m_canvases[i].Get(), i});
    std::sort(m_passes.begin(), m_passes.end(), [](const Pass& a, const Pass& b) {
        if (a.canvas->sortingOrder != b.canvas->sortingOrder) return a.canvas->sortingOrder < b.canvas->sortingOrder;
        // Canvases of equal sorting order keep their order in the list; std::sort alone would not
        // promise that.
        return a.order < b.order;
    });
    for (const Pass& pass : m_passes) {
        CanvasView view;
        if (!pass.canvas->MakeView(view)) continue;
        SceneObject& root = pass.canvas->Object();
        // The walk starts at the canvas object, so groups above it have to be taken in here.
        const FadeState above = root.Parent() ? EffectiveFade(*root.Parent()) : FadeState{};
        CollectUnder(root, view.Projection(), above, *pass.canvas, view);
    }
}

void UiEventSystem::CollectUnder(SceneObject& object, const Mat4& projection, FadeState fade, const Canvas& canvas,
                                 const CanvasView& view) {
    if (!object.ActiveInHierarchy()) return;
    // `fade` is a copy, so a group affects its own subtree and not its siblings. Only blocking
    // matters to the hit test: an element with alpha 0 can still be hit.
    fade.IncludeObject(object);
    // Blocking is inherited: nothing below a group that lets the pointer through can be hit.
    if (!fade.blocksRaycasts) return;
    const bool isCanvasObject = &object == &canvas.Object();
    for (const auto& c : object.Components()) {
        if (!IsPointerTarget(*c)) continue;
        // A screen canvas covers the screen whatever rect its object has.
        const RectLayout rect = isCanvasObject ? canvas.OwnRect() : object.rect;
        Target t{c.get(), &object, {}};
        if (view.ScreenQuad(projection, RectMin(rect), RectMax(rect), t.corners) && !IsDegenerate(t.corners))
            m_targets.push_back(t);
    }
    // Children come after their parent and later siblings after earlier ones, which puts them on
    // top.
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        SceneObject& child = *object.Child(i);
        CollectUnder(child, ChildMatrix(projection, child), fade, canvas, view);
    }
}

void UiEventSystem::RaycastAll(Vec2 screen, std::vector<UiHit>& hits) {
    CollectTargets();
    // Hits are appended topmost first; `hits` is not cleared.
    for (auto it = m_targets.rbegin(); it != m_targets.rend(); ++it)
        if (QuadContains(it->corners, screen)) hits.push_back({Ref<SceneObject>(it->object), Ref<Component>(it->graphic)});
}

SceneObject* UiEventSystem::TopmostAt(Vec2 screen) {
    CollectTargets();
    for (auto it = m_targets.rbegin(); it != m_targets.rend(); ++it)
        if (QuadContains(it->corners, screen)) return it->object;
    return nullptr;
}

bool UiEventSystem::IsPointerOverTarget() {
    const Input* input = m_scene.GetServices().input;
    return input && TopmostAt(input->PointerPosition()) != nullptr;
}

// --- Events -----------------------------------------------------------------------------------

void UiEventSystem::UiEvents() {
    const Input* input = m_scene.GetServices().input;
    if (!input) return;
    const Vec2 position = input->PointerPosition();
    // The three checks are not exclusive: a press and release within one frame still gives both
    // events.
    if (input->PointerDown()) Press(position);
    if (m_tracking && input->PointerHeld()) HeldAt(position);
    if (m_tracking && input->PointerUp()) Release(position);
    m_lastPosition = position;
}

void UiEventSystem::Send(const Ref<SceneObject>& receiver, uint8_t handler) {
    if (SceneObject* o = receiver.Get()) SendPointerEvent(*o, static_cast<PointerHandler>(handler), m_event);
}

void UiEventSystem::Press(Vec2 position) {
    // A fresh event, so nothing of the previous gesture remains.
    m_event = PointerEvent{};
    m_event.position = m_event.pressPosition = position;
    // Makes the first movement zero instead of the distance from where the pointer was last frame.
    m_lastPosition = position;
    SceneObject* hit = TopmostAt(position);
    m_event.objectUnderPointer = hit;
    // Which object takes the press, and which would take a drag, is settled now.
    m_event.pointerDrag = FindPointerReceiver(hit, kOnBeginDrag | kOnDrag | kOnEndDrag);
    if (SceneObject* down = FindPointerReceiver(hit, kOnPointerDown)) {
        m_event.pointerPress = down;
        Send(m_event.pointerPress, kOnPointerDown);
    } else {
        m_event.pointerPress = FindPointerReceiver(hit, kOnPointerClick);
    }
    m_tracking = true;
    m_eligibleForClick = true;
}

void UiEventSystem::HeldAt(Vec2 position) {
    m_event.delta = position - m_lastPosition;
    m_event.position = position;
    if (!m_event.dragging) {
        // Small movement is not yet a drag, so a slightly unsteady click still counts. Without a
        // drag receiver no drag begins, however far the pointer goes.
        if (!m_event.pointerDrag || glm::length(position - m_event.pressPosition) <= kDragThreshold) return;
        m_event.objectUnderPointer = TopmostAt(position);
        m_event.dragging = true;
        // Lost for the rest of this press, even if the pointer returns to where it started.
        m_eligibleForClick = false;
        // A press taken by another object than the dragged one ends here.
        if (m_event.pointerPress && m_event.pointerPress != m_event.pointerDrag) {
            Send(m_event.pointerPress, kOnPointerUp);
            m_event.pointerPress.Reset();
        }
        Send(m_event.pointerDrag, kOnBeginDrag);
    } else {
        // A pointer at rest sends no drag events.
        if (m_event.delta == Vec2{0, 0}) return;
        m_event.objectUnderPointer = TopmostAt(position);
    }
    // The frame that begins a drag also delivers its first drag step.
    Send(m_event.pointerDrag, kOnDrag);
}

void UiEventSystem::Release(Vec2 position) {
    m_event.delta = position - m_lastPosition;
    m_event.position = position;
    SceneObject* hit = TopmostAt(position);
    m_event.objectUnderPointer = hit;
    // Goes to the object that took the press, wherever the pointer is now.
    Send(m_event.pointerPress, kOnPointerUp);
    // A click needs the nearest click receiver under the pointer to be the very object that took
    // the press. If a child took it with a pointer-down handler and only its parent handles
    // clicks, there is none.
    if (m_eligibleForClick && m_event.pointerPress &&
        m_event.pointerPress.Get() == FindPointerReceiver(hit, kOnPointerClick))
        Send(m_event.pointerPress, kOnPointerClick);
    if (m_event.dragging) {
        // The drop first: the dragged object's drag end may depend on what the drop did.
        if (m_event.pointerDrag) Send(FindPointerReceiver(hit, kOnDrop), kOnDrop);
        Send(m_event.pointerDrag, kOnEndDrag);
    }
    // Stops further held and release handling until the next press.
    m_tracking = false;
    m_event.dragging = false;
    m_event.pointerPress.Reset();
    m_event.pointerDrag.Reset();
}

}  // namespace gb
