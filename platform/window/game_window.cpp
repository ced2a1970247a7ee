#include "platform/window/game_window.hpp"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/services/input.hpp"
#include "platform/window/gl_program.hpp"
#include "platform/window/gl_renderer.hpp"
#include "platform/window/leak_check_support.hpp"

namespace gb {

namespace {
#if defined(__EMSCRIPTEN__)
// In a page the window is the canvas, sized by the page; drawn at the screen's own pixels (a
// phone has two or three per CSS pixel), with the pointer still in CSS pixels.
constexpr Uint32 kWindowFlags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#else
constexpr Uint32 kWindowFlags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
#endif

bool HasEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}
}  // namespace

GameWindow::~GameWindow() {
    if (m_context) SDL_GL_DeleteContext(m_context);
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool GameWindow::DisplayAvailable() {
    return HasEnv("DISPLAY") || HasEnv("WAYLAND_DISPLAY") || HasEnv("SDL_VIDEODRIVER");
}

bool GameWindow::Open(const std::string& title, Vec2 size, std::string& error) {
    KeepGlDriverResidentForLeakChecks();
    // Touches come as finger events only: SDL's mouse copies of them would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start the video system: ") + SDL_GetError();
        return false;
    }
    m_ownsVideo = true;
    // GL attributes hold only once video is up; set earlier, SDL drops them and makes a desktop
    // GL context that hides the mistake.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, static_cast<int>(size.x),
                                static_cast<int>(size.y), kWindowFlags);
    if (!m_window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    m_context = SDL_GL_CreateContext(m_window);
    if (!m_context) {
        error = std::string("cannot make an OpenGL ES 3 context: ") + SDL_GetError();
        return false;
    }
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version || std::strncmp(version, "OpenGL ES 3", 11) != 0) {
        error = std::string("the context is not OpenGL ES 3 but ") + (version ? version : "unknown");
        return false;
    }
#if !defined(__EMSCRIPTEN__)  // a page's frames come from the browser, one per display refresh
    // Vsync where the driver offers it; the frame loop also sleeps to its budget, as some
    // drivers (Xvfb's among them) refuse the swap interval.
    SDL_GL_SetSwapInterval(1);
#endif
    return true;
}

Vec2 GameWindow::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 GameWindow::WindowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void GameWindow::SetSize(Vec2 size) { SDL_SetWindowSize(m_window, static_cast<int>(size.x), static_cast<int>(size.y)); }

Letterbox GameWindow::Box() const { return Letterbox::Fit(DrawableSize(), m_design); }

Vec2 GameWindow::WindowToDrawable() const {
    const Vec2 window = WindowSize();
    return window.x > 0 && window.y > 0 ? DrawableSize() / window : Vec2(1, 1);
}

void GameWindow::PointerAt(Input& input, Vec2 windowPoint, PointerKind kind) {
    const Letterbox box = Box();
    const Vec2 design = box.ToDesign(windowPoint, WindowToDrawable(), m_design);
    switch (kind) {
        case PointerKind::Down:
            m_pressed = box.Shows(windowPoint, WindowToDrawable());  // a press on a bar is none
            if (m_pressed) input.Press(design);
            break;
        case PointerKind::Move: input.Move(design); break;  // off the picture, held to the screen's edge
        case PointerKind::Up:
            if (m_pressed) input.Release(design);
            m_pressed = false;
            break;
    }
}

WindowEvents GameWindow::PollEvents(Input& input) {
    m_design = input.ScreenSize();
    WindowEvents events;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: events.quit = true; break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_ESCAPE) events.quit = true;
                if (e.key.keysym.sym == SDLK_F3 && !e.key.repeat) events.toggleReadout = !events.toggleReadout;
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && m_finger < 0)
                    PointerAt(input, {e.button.x, e.button.y}, PointerKind::Down);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID && m_finger < 0)
                    PointerAt(input, {e.motion.x, e.motion.y}, PointerKind::Move);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && m_finger < 0)
                    PointerAt(input, {e.button.x, e.button.y}, PointerKind::Up);
                break;
            // The first finger down drives the pointer until it lifts; other fingers are ignored.
            // Finger positions are 0..1 across the window.
            case SDL_FINGERDOWN:
                if (m_finger < 0 && !m_pressed) {
                    m_finger = static_cast<int64_t>(e.tfinger.fingerId);
                    PointerAt(input, Vec2(e.tfinger.x, e.tfinger.y) * WindowSize(), PointerKind::Down);
                }
                break;
            case SDL_FINGERMOTION:
                if (static_cast<int64_t>(e.tfinger.fingerId) == m_finger)
                    PointerAt(input, Vec2(e.tfinger.x, e.tfinger.y) * WindowSize(), PointerKind::Move);
                break;
            case SDL_FINGERUP:
                if (static_cast<int64_t>(e.tfinger.fingerId) == m_finger) {
                    PointerAt(input, Vec2(e.tfinger.x, e.tfinger.y) * WindowSize(), PointerKind::Up);
                    m_finger = -1;
                }
                break;
            default: break;
        }
    }
    return events;
}

void GameWindow::Compose(const GlRenderer& picture) {
    const Vec2 drawable = DrawableSize();
    const Letterbox box = Letterbox::Fit(drawable, {static_cast<float>(picture.Width()), static_cast<float>(picture.Height())});
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, static_cast<GLsizei>(drawable.x), static_cast<GLsizei>(drawable.y));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, picture.Framebuffer());
    // GL counts rows from the bottom; the box is placed from the top.
    const int bottom = static_cast<int>(drawable.y) - box.y - box.height;
    glBlitFramebuffer(0, 0, picture.Width(), picture.Height(), box.x, bottom, box.x + box.width, bottom + box.height,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

void GameWindow::Swap() { SDL_GL_SwapWindow(m_window); }

}  // namespace gb
