#pragma once
// Replay files: what `gridbrawl sim --record` writes and `--replay` plays again. Text, one item a
// line, in this order:
//   gridbrawl-replay 1                 format and version
//   level <path>                       the level file as given to the run
//   level-fnv1a <16 hex digits>        the hash of its bytes, so that a changed level is reported
//   seed <n>
//   screen <W>x<H>
//   dt <seconds>                       the frame time, as the float the engine ran with
//   opponent <index>                   only when the run forced one (--opponent)
//   store <key> <int|float> <value>    the settings store at the start, one line per key
//   begin
//   <frame> <down|move|up> <x> <y>     a pointer event as it entered the engine, before the frame
//   <frame> reload                     the level reloaded from outside the game (the autoplay)
//   <frame> hash <16 hex digits>       the state hash after the frame
//   end <frames>                       the number of frames run; a file without it is cut short
// Keys are written with every byte outside '!'..'~' and '%' as %XX. Numbers are written so that
// they read back to the same float.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/math_types.hpp"
#include "platform/services/settings_store.hpp"

namespace gb {

inline constexpr const char* kReplayFormat = "gridbrawl-replay";
inline constexpr int kReplayVersion = 1;

struct ReplayEvent {
    enum class Kind { Down, Move, Up, Reload };
    int64_t frame = 0;
    Kind kind = Kind::Move;
    Vec2 at{0, 0};
};

struct ReplayHash {
    int64_t frame = 0;
    uint64_t hash = 0;
};

struct Replay {
    std::string level;
    uint64_t levelHash = 0;
    uint64_t seed = 1;
    int screenWidth = 1080;
    int screenHeight = 1920;
    float dt = 1.0f / 60.0f;
    std::optional<int> opponent;  // the opponent the run forced, if it did
    std::vector<SettingsEntry> store;
    std::vector<ReplayEvent> events;  // in frame order, same-frame events as they happened
    std::vector<ReplayHash> hashes;   // in frame order
    int64_t frames = 0;
};

struct ReplayReadResult {
    std::optional<Replay> replay;
    std::string error;  // "<file>:<line>: <what is wrong>" when there is no replay
};

ReplayReadResult ParseReplay(std::string_view text, const std::string& label);
ReplayReadResult LoadReplayFile(const std::filesystem::path& file);

// The lines of a replay file, each with its newline.
std::string ReplayHeaderLines(const Replay& replay);  // from the format line to "begin"
std::string ReplayEventLine(const ReplayEvent& event);
std::string ReplayHashLine(const ReplayHash& hash);
std::string ReplayEndLine(int64_t frames);

}  // namespace gb
