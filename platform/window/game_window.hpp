#pragma once
// GameWindow: the desktop window (SDL2) with its OpenGL ES 3.0 context, its input and the
// letterboxed picture. The left mouse button and the first touch both drive the primary pointer,
// mapped through the letterbox into design pixels; a press on a bar is no press. Escape (or
// closing the window) quits; F3 switches the frame-time readout.
//
// SDL runs only inside an opened window: headless builds and runs never touch it.
#include <cstdint>
#include <string>

#include "platform/math/math_types.hpp"
#include "platform/window/letterbox.hpp"

struct SDL_Window;

namespace gb {

class GlRenderer;
class Input;

struct WindowEvents {
    bool quit = false;
    bool toggleReadout = false;
};

class GameWindow {
public:
    GameWindow() = default;
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;
    ~GameWindow();

    // Whether a display to open a window on is known (an X or Wayland display, or a video
    // driver named in SDL_VIDEODRIVER); without one, Open would only fail more slowly.
    static bool DisplayAvailable();

    // Opens a resizable window of `size` window units and a GL ES 3 context on it; false with
    // `error` set (SDL's or GL's own words) when it cannot.
    bool Open(const std::string& title, Vec2 size, std::string& error);

    // Reads the window's events since the last call, feeding pointer events to `input`.
    WindowEvents PollEvents(Input& input);
    // Shows the renderer's picture letterboxed in the window and swaps.
    void Present(const GlRenderer& picture) {
        Compose(picture);
        Swap();
    }
    // The two halves of Present: the letterboxed picture into the window's back buffer (where a
    // test can read it), then the swap.
    void Compose(const GlRenderer& picture);
    void Swap();

    void SetSize(Vec2 size);
    Vec2 DrawableSize() const;
    Vec2 WindowSize() const;
    Letterbox Box() const;

private:
    enum class PointerKind { Down, Move, Up };
    // Drawable pixels per window coordinate.
    Vec2 WindowToDrawable() const;
    void PointerAt(Input& input, Vec2 windowPoint, PointerKind kind);

    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    bool m_ownsVideo = false;
    Vec2 m_design{1080, 1920};
    int64_t m_finger = -1;  // the touch driving the pointer, or -1
    bool m_pressed = false;  // the pointer went down on the picture and is not up yet
};

}  // namespace gb
