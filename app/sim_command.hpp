#pragma once
// `gridbrawl sim`: runs a level headless, frame by frame, printing the log and analytics events.
#include <iosfwd>
#include <string>
#include <vector>

namespace gb {

// `args` are the words after "sim". Returns the exit status: 0 done, 2 bad arguments, level data
// or input script, 1 any other failure.
int RunSimCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace gb
