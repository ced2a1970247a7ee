/*
 * Logs an object's position from a timed routine and the pointer's presses and releases from the
 * per-frame update; the two run independently and share only the message prefix.
 */
#include "platform/scene/debug_trace.hpp"

#include <cstdio>

#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/input.hpp"
#include "platform/services/log.hpp"

namespace gb {

GB_REGISTER_COMPONENT(DebugTrace) {
    cls.Field("message", &DebugTrace::message);
    cls.Field("interval", &DebugTrace::interval);
    cls.Field("follow", &DebugTrace::follow);
    cls.Field("logPointer", &DebugTrace::logPointer);
    cls.Field("m_lines", &DebugTrace::m_lines, FieldRole::Runtime);
}

namespace {
// A format with two placeholders simply ignores the third argument. Text longer than the buffer is
// cut at 95 characters, not written past it.
std::string Format(const char* fmt, float a, float b, float c = 0) {
    char buf[96];
    std::snprintf(buf, sizeof buf, fmt, static_cast<double>(a), static_cast<double>(b), static_cast<double>(c));
    return buf;
}
}  // namespace

// The first position line appears during this call, since a routine's first step runs inside
// StartRoutine.
void DebugTrace::Start() {
    if (interval > 0) StartRoutine(TraceCycle());
}

void DebugTrace::Update() {
    if (!logPointer) return;
    const Input& input = GetInput();
    const Vec2 p = input.PointerPosition();
    if (input.PointerDown()) GetLog().Info(message + ": pointer down at " + Format("(%.1f, %.1f)", p.x, p.y));
    if (input.PointerUp()) GetLog().Info(message + ": pointer up at " + Format("(%.1f, %.1f)", p.x, p.y));
}

FrameRoutine DebugTrace::TraceCycle() {
    for (;;) {
        TracePosition();
        // Read again on every pass, so a changed interval counts from the next wait.
        co_await WaitSeconds{interval};
    }
}

void DebugTrace::TracePosition() {
    const SceneObject* target = follow ? follow.Get() : &Object();
    const Vec3 p = target->Position();
    GetLog().Info(message + ": " + target->Path() + " at " + Format("(%.3f, %.3f, %.3f)", p.x, p.y, p.z));
    ++m_lines;
}

}  // namespace gb
