/*
 * Walks the words once, storing each option in PlayOptions, and then checks the combinations.
 * Parsing stops at the first refused word, with the message left in `problem`, and the options may
 * be partly filled by then.
 */
#include "app/play_options.hpp"

#include "app/option_parsing.hpp"

namespace gb {

ParseOutcome ParsePlayOptions(const std::vector<std::string>& args, PlayOptions& o, std::string& problem) {
    bool sawFrames = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Words are taken in order, so "--help --bogus" gives help while "--bogus --help" is an
        // error.
        if (a == "--help" || a == "-h") return ParseOutcome::Help;
        if (a == "--watch") {
            o.watch = true;
            continue;
        }
        const bool takesValue = a == "--level" || a == "--data-dir" || a == "--seed" || a == "--screenshot" ||
                                a == "--frames" || a == "--input" || a == "--screen" || a == "--window";
        // This moves i onto the value, and the loop's own step then reaches the next option. The
        // reference a was bound earlier, so it still names the option in messages.
        const std::string* value = TakeOptionValue(args, i, takesValue, problem);
        if (!value) return ParseOutcome::Error;
        const std::string& v = *value;
        auto bad = [&](const std::string& why) {
            problem = RefusedValue(a, v, why);
            return ParseOutcome::Error;
        };
        if (a == "--level") o.level = v;
        else if (a == "--data-dir") o.dataDir = v;
        else if (a == "--seed") {
            if (!ParseWhole(v, o.seed)) return bad("expected a whole number 0 or more");
        } else if (a == "--screenshot") o.screenshot = v;
        else if (a == "--frames") {
            if (!ParseWhole(v, o.frames) || o.frames < 1) return bad("expected a frame count 1 or more");
            sawFrames = true;
        } else if (a == "--input") o.input = v;
        else if (a == "--screen") {
            if (!ParseScreenSize(v, o.screenWidth, o.screenHeight)) return bad("expected WIDTHxHEIGHT in pixels, e.g. 1080x1920");
        } else if (a == "--window") {
            if (!ParseScreenSize(v, o.windowWidth, o.windowHeight)) return bad("expected WIDTHxHEIGHT, e.g. 540x960");
        }
    }
    // Combinations are checked only after the loop because the options may come in any order.
    if (o.screenshot && !sawFrames) {
        problem = "'--screenshot' needs '--frames N'";
        return ParseOutcome::Error;
    }
    if (!o.screenshot && (sawFrames || o.input)) {
        problem = std::string("'") + (sawFrames ? "--frames" : "--input") +
                  "' belongs to a screenshot run ('--screenshot FILE.png'); 'gridbrawl sim' runs levels headless";
        return ParseOutcome::Error;
    }
    return ParseOutcome::Ok;
}

}  // namespace gb
