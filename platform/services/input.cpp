/*
 * Tracks the pointer from the events fed to it. BeginFrame clears only the two this-frame flags,
 * so a press stays held across frames until its release.
 */
#include "platform/services/input.hpp"

#include <algorithm>
#include <cmath>

namespace gb {

void Input::SetScreen(int width, int height) {
    m_width = std::max(1, width);
    m_height = std::max(1, height);
    // Clamps the stored position again, since a smaller screen may no longer contain it.
    SetPosition(m_position);
}

void Input::BeginFrame() {
    m_downThisFrame = false;
    m_upThisFrame = false;
}

void Input::SetPosition(Vec2 p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    m_position = {std::clamp(p.x, 0.0f, static_cast<float>(m_width)), std::clamp(p.y, 0.0f, static_cast<float>(m_height))};
}

void Input::Press(Vec2 position) {
    SetPosition(position);
    m_downThisFrame = true;
    m_held = true;
    Tell(PointerAction::Down);
}

void Input::Move(Vec2 position) {
    SetPosition(position);
    Tell(PointerAction::Move);
}

void Input::Release(Vec2 position) {
    SetPosition(position);
    // The observer is told before the held check, so it hears unmatched releases too.
    Tell(PointerAction::Up);
    if (!m_held) return;  // a release without a press is noise
    m_upThisFrame = true;
    m_held = false;
}

}  // namespace gb
