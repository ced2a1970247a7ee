/*
 * Turns the words of the two lab commands into option structs. Each value is checked as it is
 * read, while rules that tie two options together wait until the loop is over, because options may
 * come in any order. The first problem ends the parse with its message in `problem`, and the
 * caller adds the command's name and prints it.
 */
#include "app/lab_options.hpp"

#include <charconv>
#include <cmath>
#include <thread>

#include "app/option_parsing.hpp"

namespace gb {

namespace {

// Also keeps the slice arithmetic in RunLab within 64 bits: fights times shards is at most 10^16.
// The refusal messages and kLabUsage spell out both limits, so change them together.
constexpr int64_t kMostFights = 100000000;
constexpr int kMostJobs = 256;

// "I/N" with 0 <= I < N.
bool ParseShard(const std::string& text, int& shard, int& shards) {
    // "1/4" is the second of four slices; "4/4" is refused because slices count from 0.
    const auto slash = text.find('/');
    return slash != std::string::npos && ParseWhole(text.substr(0, slash), shard) &&
           ParseWhole(text.substr(slash + 1), shards) && shards >= 1 && shard >= 0 && shard < shards;
}

int DefaultJobs() {
    // The library may answer 0 when it cannot tell the number of cores; one job then still works.
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(std::min<unsigned>(cores, kMostJobs));
}

}  // namespace

ParseOutcome ParseLabOptions(const std::vector<std::string>& args, LabOptions& o, std::string& problem) {
    bool sawLevel = false, sawFights = false, sawJobs = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Help wins as soon as it is met, even if required options are missing, but not over a bad
        // argument before it.
        if (a == "--help" || a == "-h") return ParseOutcome::Help;
        if (a == "--no-plot") {
            o.plot = false;
            continue;
        }
        // A new option with a value must be added both here and to the chain below: a name missing
        // here reaches TakeOptionValue with takesValue false.
        const bool takesValue = a == "--level" || a == "--fights" || a == "--seed" || a == "--jobs" || a == "--out" ||
                                a == "--shard" || a == "--fight-timeout" || a == "--replay";
        const std::string* value = TakeOptionValue(args, i, takesValue, problem);
        if (!value) return ParseOutcome::Error;
        const std::string& v = *value;
        auto bad = [&](const std::string& why) {
            problem = RefusedValue(a, v, why);
            return ParseOutcome::Error;
        };
        if (a == "--level") {
            o.level = v;
            sawLevel = true;
        } else if (a == "--fights") {
            if (!ParseWhole(v, o.fights) || o.fights < 1 || o.fights > kMostFights)
                return bad("expected a number of fights from 1 to 100000000");
            sawFights = true;
        } else if (a == "--seed") {
            if (!ParseWhole(v, o.seed)) return bad("expected a whole number 0 or more");
        } else if (a == "--jobs") {
            if (!ParseWhole(v, o.jobs) || o.jobs < 1 || o.jobs > kMostJobs)
                return bad("expected a number of jobs from 1 to 256");
            sawJobs = true;
        } else if (a == "--out") {
            if (v.empty()) return bad("expected a directory");
            o.out = v;
        } else if (a == "--shard") {
            if (!ParseShard(v, o.shard, o.shards))
                return bad("expected I/N, slice I (0 to N-1) of N, e.g. 0/4");
        } else if (a == "--replay") {
            if (!ParseWhole(v, o.replay) || o.replay < 0) return bad("expected a fight index 0 or more");
        } else if (a == "--fight-timeout") {
            if (!ParseSeconds(v, o.fightTimeout) || o.fightTimeout <= 0 || o.fightTimeout > 86400)
                return bad("expected seconds from more than 0 to 86400");
        }
    }
    if (!sawLevel) {
        problem = "'--level FILE' is required";
        return ParseOutcome::Error;
    }
    if (!sawFights) {
        problem = "'--fights N' is required";
        return ParseOutcome::Error;
    }
    // Replay's default of -1 passes. With 10 fights the last index accepted is 9.
    if (o.replay >= o.fights) {
        problem = "'--replay " + std::to_string(o.replay) + "': the run has fights 0 to " + std::to_string(o.fights - 1);
        return ParseOutcome::Error;
    }
    // More slices than fights would leave some empty: 3 fights in 4 slices would give slice 0 the
    // range 0 to 0.
    if (o.shards > o.fights) {
        problem = "'--shard " + std::to_string(o.shard) + "/" + std::to_string(o.shards) + "': " +
                  std::to_string(o.fights) + " fights cannot make " + std::to_string(o.shards) +
                  " slices; use at most as many slices as fights";
        return ParseOutcome::Error;
    }
    // Only an absent '--jobs' takes the machine's cores, in place of the 1 that LabOptions starts
    // with.
    if (!sawJobs) o.jobs = DefaultJobs();
    return ParseOutcome::Ok;
}

// Words that start with "--" must be known options; the others, except "-h", are shard directories
// and keep their order.
ParseOutcome ParseLabMergeOptions(const std::vector<std::string>& args, LabMergeOptions& o, std::string& problem) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") return ParseOutcome::Help;
        if (a == "--no-plot") {
            o.plot = false;
        } else if (a == "--out") {
            // The next word is taken as the directory whatever it looks like, even if it starts
            // with "--".
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                problem = "'--out' needs a directory";
                return ParseOutcome::Error;
            }
            o.out = args[++i];
        } else if (a.rfind("--", 0) == 0) {
            problem = "unknown argument '" + a + "'";
            return ParseOutcome::Error;
        } else {
            o.inputs.emplace_back(a);
        }
    }
    if (o.inputs.empty()) {
        problem = "name the directories of the shards to merge";
        return ParseOutcome::Error;
    }
    return ParseOutcome::Ok;
}

}  // namespace gb
