#include "app/play_command.hpp"

#include <filesystem>
#include <ostream>

#include "app/sim_command.hpp"

#ifndef GB_CONTENT_DIR
#define GB_CONTENT_DIR "content"
#endif

namespace gb {

std::string DefaultLevelPath() { return std::string(GB_CONTENT_DIR) + "/levels/arena.json"; }

int RunPlayCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> simArgs;
    bool sawLevel = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            out << "usage: gridbrawl play [--level FILE] [--data-dir DIR] [--seed N]\n"
                   "Plays a level (default " << DefaultLevelPath() << ").\n";
            return 0;
        }
        if (a != "--level" && a != "--data-dir" && a != "--seed") {
            err << "gridbrawl play: unknown argument '" << a << "'\n";
            return 2;
        }
        if (i + 1 >= args.size()) {
            err << "gridbrawl play: '" << a << "' needs a value\n";
            return 2;
        }
        sawLevel = sawLevel || a == "--level";
        simArgs.push_back(a);
        simArgs.push_back(args[++i]);
    }
    if (!sawLevel) {
        simArgs.push_back("--level");
        simArgs.push_back(DefaultLevelPath());
    }
    out << "gridbrawl play: this build has no window yet; running the level headless for 10 seconds\n";
    simArgs.push_back("--seconds");
    simArgs.push_back("10");
    return RunSimCommand(simArgs, out, err);
}

}  // namespace gb
