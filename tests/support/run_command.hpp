#pragma once
// Runs the built gridbrawl executable as a separate process, as a tester at a shell would, and
// collects what it printed.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace gb::testing {

struct CommandResult {
    int status = -1;   // exit status, or -1 when the process did not exit normally
    std::string out;   // standard output
};

// `args` are passed through a shell, each single-quoted; stderr goes to `errFile` when given.
inline CommandResult RunGridbrawl(const std::vector<std::string>& args, const std::string& errFile = "/dev/null") {
    auto quote = [](const std::string& s) {
        std::string q = "'";
        for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    };
    std::string command = quote(GB_BINARY);
    for (const auto& a : args) command += " " + quote(a);
    command += " 2>" + quote(errFile) + " </dev/null";
    CommandResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) result.out.append(buf.data(), n);
    const int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

}  // namespace gb::testing
