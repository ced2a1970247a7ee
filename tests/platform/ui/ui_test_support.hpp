#pragma once
// Shared pieces of the UI tests: an engine with an empty level on the default 1080x1920 screen,
// builders for canvases and images, a scripted pointer, and components that record the pointer
// events they receive — each overriding only some handlers, so that bubbling to the nearest
// receiver of one event kind shows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/fade_group.hpp"
#include "platform/ui/pointer_event.hpp"
#include "platform/ui/text_label.hpp"
#include "platform/ui/ui_event_system.hpp"
#include "platform/ui/ui_image.hpp"
#include "tests/support/engine_driver.hpp"

namespace gb::uitest {

using testing::kFrame;

// "<object>.<event>" for every event received, across the whole test.
inline std::vector<std::string>& Received() {
    static std::vector<std::string> received;
    return received;
}

inline void Note(const Component& c, std::string_view what) {
    Received().push_back(c.Object().name + "." + std::string(what));
}

class DownUpRecorder final : public Component {
public:
    void OnPointerDown(PointerEvent&) override { Note(*this, "Down"); }
    void OnPointerUp(PointerEvent&) override { Note(*this, "Up"); }
};

class ClickRecorder final : public Component {
public:
    void OnPointerClick(PointerEvent&) override { Note(*this, "Click"); }
};

class DragRecorder final : public Component {
public:
    void OnBeginDrag(PointerEvent&) override { Note(*this, "BeginDrag"); }
    void OnDrag(PointerEvent&) override { Note(*this, "Drag"); }
    void OnEndDrag(PointerEvent&) override { Note(*this, "EndDrag"); }
};

// Names the dragged object: "Tile.Drop(Part)".
class DropRecorder final : public Component {
public:
    void OnDrop(PointerEvent& e) override {
        Note(*this, "Drop(" + (e.pointerDrag ? e.pointerDrag->name : std::string("none")) + ")");
    }
};

// Public throughout, so that case tables can build scenes through it.
class UiTest : public testing::EmptyEngineTest {
public:
    void SetUp() override {
        Received().clear();
        EmptyEngineTest::SetUp();
    }
    void TearDown() override { Received().clear(); }

    Input& In() { return engine->GetInput(); }
    UiEventSystem& Events() { return *UiEventSystem::Of(S()); }

    SceneObject& ScreenCanvas(const std::string& name, int sortingOrder = 0, float scaleFactor = 1) {
        SceneObject& o = S().CreateObject(name);
        auto& canvas = o.AddComponent<Canvas>();
        canvas.sortingOrder = sortingOrder;
        canvas.scaleFactor = scaleFactor;
        return o;
    }
    // An image object of the given size at the given anchored position (pivot at its centre).
    SceneObject& Image(const std::string& name, SceneObject& parent, Vec2 position = {0, 0}, Vec2 size = {100, 100}) {
        SceneObject& o = S().CreateObject(name, &parent);
        o.SetLocalPosition({position, 0});
        o.rect = {size, {0.5f, 0.5f}, true};
        o.AddComponent<UiImage>();
        return o;
    }
    std::string TopmostName(Vec2 screen) {
        SceneObject* o = Events().TopmostAt(screen);
        return o ? o->name : "";
    }
};

// The centre of the default screen, where a screen canvas's local (0, 0) lies.
inline constexpr Vec2 kCentre{540, 960};

}  // namespace gb::uitest
