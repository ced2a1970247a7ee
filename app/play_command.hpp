#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace gb {

// `gridbrawl play [--level FILE] [--data-dir DIR] [--seed N]`: the game in a window. A build
// without the window runs the level headless instead and says so.
int RunPlayCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The level `play` opens when none is named: content/levels/<default> beside the executable's
// source tree, or the installed copy.
std::string DefaultLevelPath();

}  // namespace gb
