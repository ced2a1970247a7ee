#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace gb {

// `gridbrawl play`: the game in a window (options in play_options.hpp). Without a display, or in
// a build without the window, it says so in one line and points to `gridbrawl sim`.
int RunPlayCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The level `play` opens when none is named: content/levels/<default> beside the executable's
// source tree, or the installed copy.
std::string DefaultLevelPath();

}  // namespace gb
