#pragma once
// `gridbrawl store`: reads and edits the settings store outside a run.
#include <iosfwd>
#include <string>
#include <vector>

namespace gb {

// Runs `gridbrawl store [--data-dir DIR] list | get KEY | set KEY VALUE | reset`; `args` are the
// words after "store". Returns the exit status: 0 done, 1 a key not found or a store that could
// not be used, 2 bad arguments.
int RunStoreCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace gb
