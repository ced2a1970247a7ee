#include "app/store_command.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>

#include "platform/services/data_dir.hpp"
#include "platform/services/log.hpp"
#include "platform/services/settings_store.hpp"

namespace gb {

namespace {

constexpr const char* kUsage =
    "usage: gridbrawl store [--data-dir DIR] list | get KEY | set KEY VALUE | reset\n"
    "  list           print every key as KEY int|float VALUE, sorted by key\n"
    "  get KEY        print the value of KEY\n"
    "  set KEY VALUE  store VALUE under KEY: an int, or a float with a decimal point or exponent\n"
    "  reset          delete every key\n"
    "  --data-dir DIR the data directory (default $XDG_DATA_HOME/gridbrawl or\n"
    "                 ~/.local/share/gridbrawl); the store is DIR/settings.db\n";

constexpr const char* kPrefix = "gridbrawl store: ";

struct StoreArgs {
    std::optional<std::filesystem::path> dataDir;
    std::vector<std::string> words;  // the command and its operands
};

// A word that starts with '-' is an option unless it reads as a number, so that
// `set Offset -0.5` works; after "--" every word is an operand.
bool LooksLikeOption(const std::string& word) {
    StoreValue ignored;
    std::string error;
    return word.size() > 1 && word[0] == '-' && !ParseStoreValue(word, ignored, error);
}

bool ParseArgs(const std::vector<std::string>& args, StoreArgs& parsed, std::string& error) {
    bool operandsOnly = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (operandsOnly || !LooksLikeOption(word)) {
            parsed.words.push_back(word);
        } else if (word == "--") {
            operandsOnly = true;
        } else if (word == "--data-dir" || word.starts_with("--data-dir=")) {
            const bool joined = word != "--data-dir";
            if (!joined && i + 1 == args.size()) {
                error = "'--data-dir' needs a directory";
                return false;
            }
            const std::string dir = joined ? word.substr(word.find('=') + 1) : args[++i];
            if (dir.empty()) {
                error = "'--data-dir' needs a directory";
                return false;
            }
            parsed.dataDir = dir;
        } else {
            error = "unknown argument '" + word + "'";
            return false;
        }
    }
    return true;
}

// The words a command takes after its name, and how to say so when they are missing.
bool CheckOperands(const std::vector<std::string>& words, size_t wanted, const char* shape, std::string& error) {
    if (words.size() - 1 < wanted) {
        error = "'" + words[0] + "' needs " + shape;
        return false;
    }
    if (words.size() - 1 > wanted) {
        error = "unexpected argument '" + words[wanted + 1] + "'";
        return false;
    }
    return true;
}

// A command checked and read: its name and, for get and set, the key and value.
struct StoreCommand {
    std::string name;
    std::string key;
    StoreValue value;
};

bool ReadCommand(const std::vector<std::string>& words, StoreCommand& command, std::string& error) {
    if (words.empty()) {
        error = "needs a command: list, get KEY, set KEY VALUE or reset";
        return false;
    }
    command.name = words[0];
    if (command.name == "list" || command.name == "reset") return CheckOperands(words, 0, "nothing", error);
    if (command.name == "get" || command.name == "set") {
        const bool isSet = command.name == "set";
        if (!CheckOperands(words, isSet ? 2 : 1, isSet ? "KEY VALUE" : "KEY", error)) return false;
        command.key = words[1];
        return !isSet || ParseStoreValue(words[2], command.value, error);
    }
    error = "unknown command '" + command.name + "'";
    return false;
}

int List(const SettingsStore& store, std::ostream& out) {
    for (const SettingsEntry& entry : store.List()) {
        out << entry.key << ' ' << StoreKindName(entry.value) << ' ' << FormatStoreValue(entry.value) << '\n';
    }
    return 0;
}

size_t ErrorsIn(const Log& log) {
    return static_cast<size_t>(std::count_if(log.Captured().begin(), log.Captured().end(),
                                             [](const LogLine& line) { return line.level == LogLevel::Error; }));
}

int Get(const SettingsStore& store, const std::string& key, const Log& log, std::ostream& out, std::ostream& err) {
    const size_t errorsBefore = ErrorsIn(log);
    const std::optional<StoreValue> value = store.Get(key);
    if (!value && ErrorsIn(log) > errorsBefore) {
        // The read itself failed (the reason is on the line above): the key may well be there.
        err << kPrefix << "could not read '" << key << "'; try again\n";
        return 1;
    }
    if (!value) {
        err << kPrefix << "no key '" << key << "'\n";
        return 1;
    }
    out << FormatStoreValue(*value) << '\n';
    return 0;
}

int Run(SettingsStore& store, const StoreCommand& command, const Log& log, std::ostream& out, std::ostream& err) {
    if (command.name == "list") return List(store, out);
    if (command.name == "get") return Get(store, command.key, log, out, err);
    if (command.name == "set") {
        store.Set(command.key, command.value);
    } else {
        store.DeleteAll();
    }
    return 0;
}

// --help counts wherever it stands, even beside arguments that are wrong.
bool AsksForHelp(const std::vector<std::string>& args) {
    for (const std::string& word : args) {
        if (word == "--") return false;
        if (word == "--help" || word == "-h") return true;
    }
    return false;
}

}  // namespace

int RunStoreCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (AsksForHelp(args)) {
        out << kUsage;
        return 0;
    }
    StoreArgs parsed;
    StoreCommand command;
    std::string error;
    if (!ParseArgs(args, parsed, error) || !ReadCommand(parsed.words, command, error)) {
        err << kPrefix << error << '\n';
        return 2;
    }
    Log log;
    log.SetCapture(true);  // so that a read that failed is told from a key that is absent
    log.SetSink([&err](const LogLine& line) { err << kPrefix << line.text << '\n'; });
    const std::filesystem::path file = ResolveDataDir(parsed.dataDir) / "settings.db";
    const auto store = SettingsStore::Open(file, log);
    // A store that never reached its file (the reason is already on stderr) has nothing to read,
    // and what it would change would be gone when the command ends: do nothing, and say so.
    if (!store->Persistent()) {
        if (store->FileLocked()) {
            err << kPrefix << "'" << file.string() << "' is locked by another process (is the game running?); "
                << "nothing was read or changed. Try again when it has closed.\n";
        } else {
            err << kPrefix << "nothing was read or changed\n";
        }
        return 1;
    }
    const int status = Run(*store, command, log, out, err);
    return store->Persistent() ? status : 1;
}

}  // namespace gb
