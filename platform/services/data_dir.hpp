#pragma once
// Where the game keeps what outlives a run (the settings store, the analytics file), and the
// KEY=VALUE text by which testers and designers put values into the settings store.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services/settings_store.hpp"

namespace gb {

// The directory given on the command line; else $XDG_DATA_HOME/gridbrawl (when set to an
// absolute path); else $HOME/.local/share/gridbrawl; else ./gridbrawl-data.
std::filesystem::path ResolveDataDir(const std::optional<std::filesystem::path>& flag);

// Reads a value for the store: an int ("30", "-2"), or a float when the text has a decimal point
// or an exponent ("0.65", "1e3"). Anything else, a number out of range, NaN and infinity are
// refused with a message in `error`.
bool ParseStoreValue(std::string_view text, StoreValue& out, std::string& error);

// The value as text that ParseStoreValue reads back to the same value and kind: a float always
// carries a decimal point or an exponent, with the fewest digits that give the same float.
std::string FormatStoreValue(const StoreValue& value);

// Writes "KEY=VALUE" into the store (the key is everything before the first '=').
bool ApplyStoreAssignment(SettingsStore& store, std::string_view keyEqualsValue, std::string& error);

}  // namespace gb
