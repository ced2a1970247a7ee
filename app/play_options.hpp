#pragma once
// Command-line options of `gridbrawl play`.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/sim_options.hpp"

namespace gb {

struct PlayOptions {
    std::filesystem::path level;  // empty: the default level
    std::optional<std::filesystem::path> dataDir;
    uint64_t seed = 1;
    bool watch = false;
    // A screenshot run: `frames` frames of the fixed frame time, the input script's events, the
    // last frame written as PNG, then exit.
    std::optional<std::filesystem::path> screenshot;
    int64_t frames = 0;
    std::optional<std::filesystem::path> input;
    int screenWidth = 1080;
    int screenHeight = 1920;
    // Window size in window units; 0: half the screen's.
    int windowWidth = 0;
    int windowHeight = 0;
};

inline constexpr const char* kPlayUsage =
    "usage: gridbrawl play [--level FILE] [--data-dir DIR] [--seed N] [--watch] [--window WxH]\n"
    "                      [--screenshot FILE.png --frames N [--input FILE] [--screen WxH]]\n"
    "Plays a level in a window with the mouse or a touch screen. Escape quits, F3 shows frame times.\n"
    "  --level FILE       the level data to play (default: the shipped level)\n"
    "  --data-dir DIR     where the settings store and analytics live\n"
    "  --seed N           seed of the random source (default 1)\n"
    "  --watch            reload the level when its file or a picture it names changes\n"
    "  --window WxH       window size (default: half the screen's)\n"
    "  --screenshot FILE  run --frames frames as 'sim' would, write the last as PNG and exit\n"
    "  --frames N         frames of a screenshot run\n"
    "  --input FILE       pointer events of a screenshot run, as for 'sim'\n"
    "  --screen WxH       the game's screen in pixels (default 1080x1920)\n";

// Parses the words after "play". On Error, `problem` is a one-line message naming the argument.
ParseOutcome ParsePlayOptions(const std::vector<std::string>& args, PlayOptions& options, std::string& problem);

}  // namespace gb
