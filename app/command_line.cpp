/*
 * Picks the subcommand from the first argument, hands it the rest, and turns the result into an
 * exit status. The command's own status passes through unchanged; a missing or unknown command
 * gives 2, and an exception that escapes a command gives 1 with a message on err.
 */
#include "app/command_line.hpp"

#include <exception>
#include <new>
#include <ostream>

#include "app/check_command.hpp"
#include "app/lab_command.hpp"
#include "app/play_command.hpp"
#include "app/sim_command.hpp"
#include "app/store_command.hpp"

namespace gb {

namespace {

constexpr const char* kUsage =
    "usage: gridbrawl <command> [options]\n"
    "  play   [--level FILE] [--watch] [options]           play a level in a window (see 'gridbrawl play --help')\n"
    "  sim    --level FILE [options]                       run a level headless (see 'gridbrawl sim --help')\n"
    "  lab    --level FILE --fights N [options]            play many fights headless, report who wins (see 'gridbrawl lab --help')\n"
    "  lab    merge DIR... [--out DIR]                     join the results of a run's shards\n"
    "  check  FILE...                                      validate level data\n"
    "  store  [--data-dir DIR] list | get KEY | set KEY VALUE | reset\n";

// Names must match exactly. Help that was asked for goes to out with status 0, while the usage
// text after an unknown command goes to err.
int RunCommand(const std::string& command, const std::vector<std::string>& args, std::ostream& out,
               std::ostream& err) {
    if (command == "play") return RunPlayCommand(args, out, err);
    if (command == "sim") return RunSimCommand(args, out, err);
    if (command == "check") return RunCheckCommand(args, out, err);
    if (command == "lab") return RunLabCommand(args, out, err);
    if (command == "store") return RunStoreCommand(args, out, err);
    if (command == "--help" || command == "-h" || command == "help") {
        out << kUsage;
        return 0;
    }
    err << "gridbrawl: unknown command '" << command << "'\n" << kUsage;
    return 2;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << kUsage;
        return 2;
    }
    const std::string& command = args.front();
    // The command name is dropped, so each command sees only its own arguments: "check a b" passes
    // on "a" and "b". The empty case has returned above, which keeps begin() + 1 valid.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // What reaches here has already unwound the engine (whose teardown cannot throw); the
    // scene has logged a routine's failure with its owner.
    try {
        return RunCommand(command, rest, out, err);
    } catch (const std::bad_alloc&) {
        // Flushing first puts the output written so far ahead of the error message. This handler
        // must precede the one for std::exception, the base class of bad_alloc, which would
        // otherwise take it.
        out.flush();
        err << "gridbrawl " << command << ": out of memory; the run stopped\n";
    } catch (const std::exception& e) {
        out.flush();
        err << "gridbrawl " << command << ": " << e.what() << "\n";
    } catch (...) {
        out.flush();
        err << "gridbrawl " << command << ": stopped by an exception of unknown type\n";
    }
    return 1;
}

}  // namespace gb
