#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace gb {

// `gridbrawl check FILE...`: reads each level file and reports every problem. Exit status 0 when
// all are sound, 2 otherwise.
int RunCheckCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace gb
