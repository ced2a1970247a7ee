#pragma once
// Input scripts: scripted pointer events for headless runs, one per line:
//   <frame> <down|move|up> <x> <y>      # screen pixels, origin bottom-left
// Blank lines and '#' comments are skipped. Between a down and its up the pointer stays held at
// the last position given. An event applies at the start of its frame.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/math_types.hpp"

namespace gb {

class Input;

struct InputEvent {
    enum class Kind { Down, Move, Up };
    int64_t frame = 0;
    Kind kind = Kind::Move;
    Vec2 position{0, 0};
};

struct InputScriptResult {
    std::vector<InputEvent> events;  // in frame order, same-frame events in the order written
    std::vector<std::string> errors; // "<file>:<line>: <what is wrong>"
};

InputScriptResult ParseInputScript(std::string_view text, const std::string& label);
InputScriptResult LoadInputScript(const std::filesystem::path& file);

// Plays a parsed script into the input, one frame at a time.
class InputScriptPlayer {
public:
    explicit InputScriptPlayer(std::vector<InputEvent> events) : m_events(std::move(events)) {}
    void ApplyFrame(int64_t frame, Input& input);

private:
    std::vector<InputEvent> m_events;
    size_t m_next = 0;
};

}  // namespace gb
