#pragma once
// DebugTrace: writes an object's position to the log every `interval` seconds, and optionally the
// primary pointer's presses and releases. It is how a headless run shows what moves where.
#include <string>

#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class DebugTrace final : public Component {
public:
    // Configured in the level data.
    std::string message = "trace";
    float interval = 0;          // 0: no position lines
    Ref<SceneObject> follow;     // traced instead of this object when set
    bool logPointer = false;
    // Runtime.
    int m_lines = 0;

    void Start() override;
    void Update() override;

private:
    FrameRoutine TraceCycle();
    void TracePosition();
};

}  // namespace gb
