#pragma once
// LabRunner: plays the lab's fights as child processes of this executable (`gridbrawl sim ...`),
// a few at a time. The game keeps static singletons, so one fight is one process; each child's
// stdout (its log) comes back through a pipe, its stderr goes to a file. A child that runs past
// the wall-clock limit is killed, so no fight can hold the lab up.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace gb {

struct LabChildResult {
    std::string out;        // what the child printed on stdout
    std::string errTail;    // the last line it printed on stderr
    bool timedOut = false;  // killed at the wall-clock limit
    int exitStatus = -1;    // -1 when it did not exit normally (a signal, or it could not start)
    int signal = 0;
};

struct LabChildJob {
    std::vector<std::string> args;   // the words after the program name
    std::filesystem::path errFile;   // where its stderr goes
};

class LabRunner {
public:
    LabRunner(int jobs, double timeoutSeconds) : m_jobs(jobs), m_timeoutSeconds(timeoutSeconds) {}

    // Runs jobs 0 .. count-1, at most `jobs` at once; `done` gets each result as it comes, in
    // whatever order the children finish.
    void Run(size_t count, const std::function<LabChildJob(size_t)>& jobOf,
             const std::function<void(size_t, LabChildResult&&)>& done) const;

private:
    int m_jobs;
    double m_timeoutSeconds;
};

}  // namespace gb
