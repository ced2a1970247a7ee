/*
 * Turns the words after `play` into an exit status. Help gives 0 and a refused argument 2;
 * otherwise the options move into a PlaySession, whose Open must return 0 before Run is called.
 * GB_HAS_WINDOW decides at compile time whether the session is built in at all.
 */
#include "app/play_command.hpp"

#include <filesystem>
#include <ostream>

#include "app/play_options.hpp"
#include "app/play_session.hpp"

#ifndef GB_CONTENT_DIR
// A relative fallback, looked up from the working directory.
#define GB_CONTENT_DIR "content"
#endif

namespace gb {

std::string DefaultLevelPath() { return std::string(GB_CONTENT_DIR) + "/levels/arena.json"; }

namespace {
constexpr const char* kHeadlessHint = "; 'gridbrawl sim --level FILE' runs a level headless";
}  // namespace

int RunPlayCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    PlayOptions options;
    std::string problem;
    switch (ParsePlayOptions(args, options, problem)) {
        case ParseOutcome::Help: out << kPlayUsage << "Default level: " << DefaultLevelPath() << "\n"; return 0;
        case ParseOutcome::Error: err << "gridbrawl play: " << problem << "\n"; return 2;
        case ParseOutcome::Ok: break;
    }
    // Filled in before the options are moved away, since the session loads this path as it stands.
    if (options.level.empty()) options.level = DefaultLevelPath();
#if defined(GB_HAS_WINDOW)
    if (!GameWindow::DisplayAvailable()) {
        err << "gridbrawl play: no display to open a window on (DISPLAY is not set)" << kHeadlessHint << "\n";
        return 1;
    }
    PlaySession session(std::move(options), out, err);
    if (const int status = session.Open(); status != 0) return status;
    return session.Run();
#else
    err << "gridbrawl play: this build has no window" << kHeadlessHint << "\n";
    return 1;
#endif
}

}  // namespace gb
