/*
 * Checks level files by loading each one and sorting the findings: problems and warnings go to
 * err, the ok lines to out. Arguments are read to the end before the first file is loaded, so a
 * bad option stops the run with nothing checked.
 */
#include "app/check_command.hpp"

#include <ostream>

#include "platform/data/level_data.hpp"

namespace gb {

int RunCheckCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> files;
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") {
            out << "usage: gridbrawl check FILE...\n"
                   "Reads each level file and reports every problem with the file, the JSON path and what is wrong.\n"
                   "Warnings (data that runs but is almost surely a mistake) are printed too; they do not fail the check.\n";
            return 0;
        }
        // A lone "-" is not an option here; it is taken as a file name.
        if (a.size() > 1 && a[0] == '-') {
            err << "gridbrawl check: unknown option '" << a << "'\n";
            return 2;
        }
        files.push_back(a);
    }
    if (files.empty()) {
        err << "gridbrawl check: needs at least one level FILE\n";
        return 2;
    }
    // Once set to 2 the status stays there, and the loop goes on, so one run reports on every
    // file.
    int status = 0;
    for (const auto& f : files) {
        const LevelLoadResult result = LoadLevelFile(f);
        // Warnings name data that runs but is almost surely a mistake; they do not fail the check.
        for (const auto& w : result.warnings) err << w << "\n";
        if (result.errors.empty()) {
            out << f << ": ok";
            if (!result.warnings.empty()) out << " (" << result.warnings.size() << (result.warnings.size() == 1 ? " warning)" : " warnings)");
            out << "\n";
            continue;
        }
        status = 2;
        for (const auto& e : result.errors) err << e << "\n";
    }
    return status;
}

}  // namespace gb
