// The input-script parser, and the player over what it accepts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/services/input.hpp"
#include "platform/services/input_script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    gb::InputScriptResult result = gb::ParseInputScript(text, "fuzz.input");
    if (!result.errors.empty()) return 0;
    // Accepted events come in frame order.
    for (size_t i = 1; i < result.events.size(); ++i)
        if (result.events[i].frame < result.events[i - 1].frame) __builtin_trap();
    // Play the first frames of what was accepted.
    gb::Input input;
    gb::InputScriptPlayer player(std::move(result.events));
    for (int64_t frame = 0; frame < 64; ++frame) player.ApplyFrame(frame, input);
    return 0;
}
