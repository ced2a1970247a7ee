#pragma once
// One finished `gridbrawl sim` run, as a tester reads it: the exit status, the output line by
// line, what went to stderr, and the dump.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_command.hpp"
#include "tests/support/temp_dir.hpp"

namespace gb::testing {

inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct SimRun {
    CommandResult result;
    std::vector<std::string> lines;
    std::string err;
    std::string dumpText;
    nlohmann::json dump;

    std::vector<std::string> LinesWith(const std::string& text) const {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) out.push_back(l);
        return out;
    }
    bool HasLine(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    // The frame of the first line that reads `text` after its frame number, or -1.
    long FrameOf(const std::string& text) const {
        for (const auto& l : lines) {
            const auto space = l.find(' ');
            if (space != std::string::npos && l.substr(space + 1) == text) return std::stol(l.substr(0, space));
        }
        return -1;
    }
    const nlohmann::json& Object(const std::string& path) const {
        for (const auto& o : dump["objects"])
            if (o["path"] == path) return o;
        static const nlohmann::json none;
        ADD_FAILURE() << "no object " << path;
        return none;
    }
    static const nlohmann::json& Fields(const nlohmann::json& object, const std::string& type) {
        for (const auto& c : object["components"])
            if (c["type"] == type) return c["fields"];
        static const nlohmann::json none;
        ADD_FAILURE() << "no " << type << " on " << object["path"];
        return none;
    }
    const nlohmann::json& Fields(const std::string& path, const std::string& type) const {
        return Fields(Object(path), type);
    }
};

// Runs `gridbrawl sim` with `args` (the words after "sim"), its data directory inside `dir`,
// dumping after `dumpFrame` when given. `tag` keeps several runs in one directory apart.
inline SimRun RunSim(const TempDir& dir, std::vector<std::string> args, std::optional<long> dumpFrame = {},
                     const std::string& tag = "run") {
    const auto dumpFile = (dir / ("dump-" + tag + ".json")).string();
    const auto errFile = (dir / ("err-" + tag + ".txt")).string();
    args.insert(args.begin(), "sim");
    args.insert(args.end(), {"--data-dir", (dir / ("data-" + tag)).string()});
    if (dumpFrame) args.insert(args.end(), {"--dump", dumpFile, "--dump-frame", std::to_string(*dumpFrame)});
    SimRun run;
    run.result = RunGridbrawl(args, errFile);
    run.lines = SplitLines(run.result.out);
    run.err = ReadBytes(errFile);
    if (dumpFrame) {
        run.dumpText = ReadBytes(dumpFile);
        run.dump = nlohmann::json::parse(run.dumpText, nullptr, false);
    }
    return run;
}

}  // namespace gb::testing
