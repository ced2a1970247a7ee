#include "app/sim_options.hpp"

#include <algorithm>
#include <cmath>

#include "app/option_parsing.hpp"

namespace gb {

namespace {

// A frame time is a float in the engine: a value that rounds to 0 there, or nearly so, runs no
// time at all. From a microsecond up every frame moves the clock.
constexpr double kMinFrameTime = 1e-6;
constexpr double kMaxFrameTime = 1;
constexpr double kMaxSeconds = 1e7;
// So that --seconds over --dt always gives a frame count well inside int64.
static_assert(kMaxSeconds / kMinFrameTime < 1e15);

// The dump is written after one frame of the run; without --dump-frame, after the last.
ParseOutcome CheckDumpFrame(SimOptions& o, bool sawDumpFrame, std::string& problem) {
    if (o.frames == 0) {
        problem = "'--dump " + o.dump->string() + "': this run has no frames, so there is none to dump after; "
                  "run at least one frame";
        return ParseOutcome::Error;
    }
    if (!sawDumpFrame) {
        o.dumpFrame = o.frames - 1;  // -1 (an autoplay run without an end): the run's last frame
    } else if (o.frames > 0 && o.dumpFrame >= o.frames) {
        problem = "'--dump-frame " + std::to_string(o.dumpFrame) + "': the run has frames 0 to " +
                  std::to_string(o.frames - 1) + "; give a frame in that range or run more frames";
        return ParseOutcome::Error;
    }
    return ParseOutcome::Ok;
}

// A replay brings its own level, seed, clock, screen, store and input: options that would set
// them again have no place beside it. --level stays, for a level file that has moved, and
// --record, which writes the replayed run afresh (new hashes for the same events).
ParseOutcome CheckReplayOptions(const std::vector<std::string>& args, const SimOptions& o, std::string& problem) {
    for (const char* name : {"--seed", "--frames", "--seconds", "--dt", "--screen", "--input", "--data-dir",
                             "--store", "--autoplay", "--attempts", "--opponent"}) {
        if (std::find(args.begin(), args.end(), name) != args.end()) {
            problem = std::string("'--replay' and '") + name + "' exclude each other: the recording sets the run";
            return ParseOutcome::Error;
        }
    }
    if (o.dumpFrame >= 0 && !o.dump) {
        problem = "'--dump-frame' needs '--dump FILE'";
        return ParseOutcome::Error;
    }
    return ParseOutcome::Ok;
}

}  // namespace

ParseOutcome ParseSimOptions(const std::vector<std::string>& args, SimOptions& o, std::string& problem) {
    std::optional<int64_t> frames;
    std::optional<double> seconds;
    bool sawLevel = false, sawDumpFrame = false, sawAttempts = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") return ParseOutcome::Help;
        if (a == "--quiet") {
            o.quiet = true;
            continue;
        }
        if (a == "--autoplay") {
            o.autoplay = true;
            continue;
        }
        const bool takesValue = a == "--level" || a == "--seed" || a == "--frames" || a == "--seconds" ||
                                a == "--dt" || a == "--screen" || a == "--input" || a == "--data-dir" ||
                                a == "--store" || a == "--dump" || a == "--dump-frame" || a == "--attempts" ||
                                a == "--opponent" || a == "--record" || a == "--replay";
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
        } else if (a == "--seed") {
            if (!ParseWhole(v, o.seed)) return bad("expected a whole number 0 or more");
        } else if (a == "--frames") {
            int64_t n = 0;
            if (!ParseWhole(v, n) || n < 0) return bad("expected a frame count 0 or more");
            frames = n;
        } else if (a == "--seconds") {
            double s = 0;
            if (!ParseSeconds(v, s) || s < 0 || s > kMaxSeconds) return bad("expected seconds from 0 to 10000000");
            seconds = s;
        } else if (a == "--dt") {
            double dt = 0;
            // Checked as the float the engine will run with, not as the double typed.
            if (!ParseSeconds(v, dt) || !(static_cast<float>(dt) >= static_cast<float>(kMinFrameTime)) ||
                static_cast<float>(dt) > static_cast<float>(kMaxFrameTime))
                return bad("expected a frame time from 0.000001 to 1 second");
            o.dt = static_cast<float>(dt);
        } else if (a == "--screen") {
            int w = 0, h = 0;
            if (!ParseScreenSize(v, w, h))
                return bad("expected WIDTHxHEIGHT in pixels, e.g. 1080x1920");
            o.screenWidth = w;
            o.screenHeight = h;
        } else if (a == "--input") {
            o.input = v;
        } else if (a == "--data-dir") {
            o.dataDir = v;
        } else if (a == "--store") {
            if (v.find('=') == std::string::npos || v.front() == '=') return bad("expected KEY=VALUE");
            o.storeAssignments.push_back(v);
        } else if (a == "--dump") {
            o.dump = v;
        } else if (a == "--dump-frame") {
            if (!ParseWhole(v, o.dumpFrame) || o.dumpFrame < 0) return bad("expected a frame number 0 or more");
            sawDumpFrame = true;
        } else if (a == "--attempts") {
            if (!ParseWhole(v, o.attempts) || o.attempts < 1 || o.attempts > 1000000)
                return bad("expected a number of attempts from 1 to 1000000");
            sawAttempts = true;
        } else if (a == "--record") {
            o.record = v;
        } else if (a == "--replay") {
            o.replay = v;
        } else if (a == "--opponent") {
            int index = 0;
            if (!ParseWhole(v, index) || index < 0) return bad("expected an opponent index 0 or more");
            o.opponent = index;
        }
    }
    if (o.replay) return CheckReplayOptions(args, o, problem);
    if (!sawLevel) {
        problem = "'--level FILE' is required";
        return ParseOutcome::Error;
    }
    if (frames && seconds) {
        problem = "'--frames' and '--seconds' exclude each other";
        return ParseOutcome::Error;
    }
    if (sawAttempts && !o.autoplay) {
        problem = "'--attempts' goes with '--autoplay'";
        return ParseOutcome::Error;
    }
    if (o.autoplay && o.input) {
        problem = "'--autoplay' and '--input' exclude each other: both move the pointer";
        return ParseOutcome::Error;
    }
    if (o.autoplay && !frames && !seconds) o.frames = -1;
    if (frames) o.frames = *frames;
    if (seconds) o.frames = static_cast<int64_t>(std::ceil(*seconds / o.dt - 1e-9));
    if (sawDumpFrame && !o.dump) {
        problem = "'--dump-frame' needs '--dump FILE'";
        return ParseOutcome::Error;
    }
    if (o.dump) return CheckDumpFrame(o, sawDumpFrame, problem);
    return ParseOutcome::Ok;
}

}  // namespace gb
