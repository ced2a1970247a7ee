#pragma once
// The whole command line: picks the command and turns whatever escapes it into a message and
// exit code 1, so that no fault of a run ends the process in an abort.
#include <iosfwd>
#include <string>
#include <vector>

namespace gb {

// `args` are the words after the program name; returns the process's exit code.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace gb
