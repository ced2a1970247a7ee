#pragma once
// The primary pointer (left mouse button or first touch) and the screen size. The frame loop
// clears the this-frame flags; the window, the input script or a test feeds events.
#include <functional>

#include "platform/math/math_types.hpp"

namespace gb {

enum class PointerAction { Down, Move, Up };

class Input {
public:
    // Told of every pointer event as it enters, with the position the input took (clamped onto
    // the screen), whoever feeds it: the window, an input script, the autoplay. A recording
    // keeps these, so that feeding them back gives the same run.
    using Observer = std::function<void(PointerAction action, Vec2 position)>;
    void SetObserver(Observer observer) { m_observer = std::move(observer); }

    bool PointerDown() const { return m_downThisFrame; }   // went down this frame
    bool PointerHeld() const { return m_held; }
    bool PointerUp() const { return m_upThisFrame; }       // released this frame
    Vec2 PointerPosition() const { return m_position; }    // pixels, origin bottom-left, y up

    // The default screen, a portrait phone; also what scenes without input services assume.
    static constexpr int kDefaultWidth = 1080;
    static constexpr int kDefaultHeight = 1920;

    int ScreenWidth() const { return m_width; }
    int ScreenHeight() const { return m_height; }
    Vec2 ScreenSize() const { return {static_cast<float>(m_width), static_cast<float>(m_height)}; }
    void SetScreen(int width, int height);

    void BeginFrame();
    // Positions outside the screen are clamped onto its edge; non-finite ones keep the last.
    void Press(Vec2 position);
    void Move(Vec2 position);
    void Release(Vec2 position);

private:
    void SetPosition(Vec2 position);
    void Tell(PointerAction action) const {
        if (m_observer) m_observer(action, m_position);
    }

    int m_width = kDefaultWidth;
    int m_height = kDefaultHeight;
    bool m_downThisFrame = false;
    bool m_upThisFrame = false;
    bool m_held = false;
    Vec2 m_position{0, 0};
    Observer m_observer;
};

}  // namespace gb
