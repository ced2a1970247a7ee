// The replay-file reader, and the writer over what it accepts: an accepted file written out again
// reads back to the same run.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/replay_file.hpp"

namespace {

std::string Written(const gb::Replay& r) {
    std::string text = gb::ReplayHeaderLines(r);
    // Events and hashes interleave in the file; written apart they still read back, in frame order.
    for (const auto& e : r.events) text += gb::ReplayEventLine(e);
    for (const auto& h : r.hashes) text += gb::ReplayHashLine(h);
    return text + gb::ReplayEndLine(r.frames);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const gb::ReplayReadResult read = gb::ParseReplay(text, "fuzz.replay");
    if (!read.replay) {
        if (read.error.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    // A level path with a line break cannot be written as one line; the reader never gives one.
    const gb::ReplayReadResult again = gb::ParseReplay(Written(*read.replay), "again.replay");
    if (!again.replay) __builtin_trap();
    const gb::Replay& a = *read.replay;
    const gb::Replay& b = *again.replay;
    if (a.level != b.level || a.levelHash != b.levelHash || a.seed != b.seed || a.screenWidth != b.screenWidth ||
        a.screenHeight != b.screenHeight || a.dt != b.dt || a.store != b.store || a.frames != b.frames ||
        a.events.size() != b.events.size() || a.hashes.size() != b.hashes.size())
        __builtin_trap();
    for (size_t i = 0; i < a.events.size(); ++i)
        if (a.events[i].frame != b.events[i].frame || a.events[i].kind != b.events[i].kind || a.events[i].at != b.events[i].at)
            __builtin_trap();
    return 0;
}
