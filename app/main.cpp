// gridbrawl: the game and its tools on one command line.
#include <iostream>
#include <string>
#include <vector>

#include "app/check_command.hpp"
#include "app/play_command.hpp"
#include "app/sim_command.hpp"
#include "app/store_command.hpp"

namespace {

constexpr const char* kUsage =
    "usage: gridbrawl <command> [options]\n"
    "  play   [--level FILE] [--watch] [options]           play a level in a window (see 'gridbrawl play --help')\n"
    "  sim    --level FILE [options]                       run a level headless (see 'gridbrawl sim --help')\n"
    "  check  FILE...                                      validate level data\n"
    "  store  [--data-dir DIR] list | get KEY | set KEY VALUE | reset\n";

}  // namespace

int main(int argc, char** argv) {
    // Must run before any output. Afterwards the C++ streams buffer apart from C stdio, so mixing
    // in printf could put text out of order.
    std::ios::sync_with_stdio(false);
    if (argc < 2) {
        std::cerr << kUsage;
        return 2;
    }
    const std::string command = argv[1];
    // At least one word is known to exist here, so argv + 2 is at most the end; a bare "gridbrawl
    // play" gives an empty list.
    const std::vector<std::string> args(argv + 2, argv + argc);
    try {
        if (command == "play") return gb::RunPlayCommand(args, std::cout, std::cerr);
        if (command == "sim") return gb::RunSimCommand(args, std::cout, std::cerr);
        if (command == "check") return gb::RunCheckCommand(args, std::cout, std::cerr);
        if (command == "store") return gb::RunStoreCommand(args, std::cout, std::cerr);
        // Help that was asked for goes to stdout with status 0, while a missing or unknown command
        // prints the same text to stderr with status 2.
        if (command == "--help" || command == "-h" || command == "help") {
            std::cout << kUsage;
            return 0;
        }
    } catch (const std::exception& e) {
        // An exception that leaves a command becomes one line and status 1.
        std::cerr << "gridbrawl " << command << ": " << e.what() << "\n";
        return 1;
    }
    std::cerr << "gridbrawl: unknown command '" << command << "'\n" << kUsage;
    return 2;
}
