#include "app/sim_options.hpp"

#include <charconv>
#include <cmath>

namespace gb {

namespace {

template <class I>
bool ParseWhole(const std::string& text, I& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

bool ParseSeconds(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

}  // namespace

ParseOutcome ParseSimOptions(const std::vector<std::string>& args, SimOptions& o, std::string& problem) {
    std::optional<int64_t> frames;
    std::optional<double> seconds;
    bool sawLevel = false, sawDumpFrame = false, sawAttempts = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") return ParseOutcome::Help;
        const bool takesValue = a == "--level" || a == "--seed" || a == "--frames" || a == "--seconds" ||
                                a == "--dt" || a == "--screen" || a == "--input" || a == "--data-dir" ||
                                a == "--store" || a == "--dump" || a == "--dump-frame" || a == "--attempts";
        if (!takesValue && a != "--quiet" && a != "--autoplay") {
            problem = "unknown argument '" + a + "'";
            return ParseOutcome::Error;
        }
        if (a == "--quiet") {
            o.quiet = true;
            continue;
        }
        if (a == "--autoplay") {
            o.autoplay = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            problem = "'" + a + "' needs a value";
            return ParseOutcome::Error;
        }
        const std::string& v = args[++i];
        auto bad = [&](const std::string& what) {
            problem = "'" + a + " " + v + "': " + what;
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
            if (!ParseSeconds(v, s) || s < 0 || s > 1e7) return bad("expected seconds, 0 or more");
            seconds = s;
        } else if (a == "--dt") {
            double dt = 0;
            if (!ParseSeconds(v, dt) || dt <= 0 || dt > 1) return bad("expected a frame time above 0, at most 1 second");
            o.dt = static_cast<float>(dt);
        } else if (a == "--screen") {
            const auto x = v.find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !ParseWhole(v.substr(0, x), w) || !ParseWhole(v.substr(x + 1), h) || w < 1 ||
                h < 1 || w > 16384 || h > 16384)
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
        }
    }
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
    if (o.dump && !sawDumpFrame) o.dumpFrame = o.frames < 0 ? -1 : o.frames - 1;
    return ParseOutcome::Ok;
}

}  // namespace gb
