#pragma once
// `gridbrawl lab`: the balance lab. Plays many autoplay fights of a level headless, in parallel
// child processes, and reports who wins: a CSV of the fights, a summary table and a plot. `lab
// merge` joins the outputs of shards (slices of one run played anywhere) into the run's own.
#include <iosfwd>
#include <string>
#include <vector>

namespace gb {

// `args` are the words after "lab". Exit status: 0 done, 2 bad arguments or level data, 1 any
// other failure (for merge: also shards that leave fights of the run missing).
int RunLabCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace gb
