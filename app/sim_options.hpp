#pragma once
// Command-line options of `gridbrawl sim` (and the headless fallback of `play`).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gb {

struct SimOptions {
    std::filesystem::path level;
    uint64_t seed = 1;
    int64_t frames = 600;  // -1: until the autoplay has played its attempts
    float dt = 1.0f / 60.0f;
    int screenWidth = 1080;
    int screenHeight = 1920;
    std::optional<std::filesystem::path> input;
    std::optional<std::filesystem::path> dataDir;
    std::vector<std::string> storeAssignments;
    std::optional<std::filesystem::path> dump;
    int64_t dumpFrame = -1;  // -1: the last frame
    bool quiet = false;
    bool autoplay = false;
    int attempts = 1;
    std::optional<int> opponent;  // the index in the level's opponent list to fight, else a random one
    std::optional<std::filesystem::path> record;  // write a replay file of the run
    std::optional<std::filesystem::path> replay;  // play a replay file instead of a level
};

enum class ParseOutcome { Ok, Help, Error };

inline constexpr const char* kSimUsage =
    "usage: gridbrawl sim --level FILE [--seed N] [--frames N | --seconds S] [--dt SECONDS]\n"
    "                     [--screen WxH] [--input FILE] [--data-dir DIR] [--store KEY=VALUE]...\n"
    "                     [--dump FILE [--dump-frame N]] [--quiet] [--autoplay [--attempts N]]\n"
    "                     [--opponent N] [--record FILE]\n"
    "       gridbrawl sim --replay FILE [--level FILE] [--record FILE] [--dump FILE [--dump-frame N]] [--quiet]\n"
    "Runs the level headless, frame by frame, and prints the log ('<frame> <INFO|WARN|ERROR> <text>')\n"
    "and analytics events ('<frame> EVENT <json>').\n"
    "  --level FILE       the level data to run (required)\n"
    "  --seed N           seed of the random source (default 1)\n"
    "  --frames N         run frames 0 to N-1 (default 600; with --autoplay, until its attempts are played)\n"
    "  --seconds S        run S seconds of frames instead\n"
    "  --dt SECONDS       real time of one frame, 0.000001 to 1 (default 1/60)\n"
    "  --screen WxH       screen size in pixels (default 1080x1920)\n"
    "  --input FILE       pointer events, one '<frame> <down|move|up> <x> <y>' per line\n"
    "  --data-dir DIR     where the settings store and analytics live\n"
    "  --store KEY=VALUE  write an int (or, with a decimal point, a float) before the first scene\n"
    "  --dump FILE        write the scene state as JSON after one frame of the run\n"
    "  --dump-frame N     the frame to dump after (default: the last frame)\n"
    "  --quiet            print only errors and events\n"
    "  --autoplay         a bot plays through the pointer, saying what it does in the log\n"
    "  --attempts N       the bot plays N attempts in a row through reloads (default 1)\n"
    "  --opponent N       fight opponent N of the level's list (0 = the first) instead of a random one\n"
    "  --record FILE      write a replay of the run: level, seed, screen, store, pointer events and a\n"
    "                     state hash once a second ('<frame> INFO state hash <hex>' in the output)\n"
    "  --replay FILE      play a recorded run again and compare its state hashes with the recording's;\n"
    "                     exit 1 at a difference. --level gives the level when it has moved\n";

// Parses the words after "sim". On Error, `problem` is a one-line message naming the argument.
ParseOutcome ParseSimOptions(const std::vector<std::string>& args, SimOptions& options, std::string& problem);

}  // namespace gb
