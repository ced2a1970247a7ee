/*
 * Chooses the data directory and converts settings values to and from text. An assignment is split
 * at its first '=', its value parsed, and the store touched only once the parse has succeeded.
 * Parsing and formatting are a pair: a point or an exponent is what marks a float, so the
 * formatter makes sure that one is there.
 */
#include "platform/services/data_dir.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace gb {

namespace fs = std::filesystem;

namespace {

// A variable set to an empty string counts as unset, so the directory search moves on to its next
// choice.
std::optional<std::string> Environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

bool IsNumberCharacter(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& out, std::string& error) {
    // from_chars takes no leading '+', and a '+' right after a '-' must stay refused.
    std::string_view digits = text;
    if (digits.size() > 1 && digits[0] == '+' && digits[1] != '-') digits.remove_prefix(1);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
    if (ec == std::errc::result_out_of_range) {
        error = "'" + std::string(text) + "' is out of range";
        return false;
    }
    // Requiring the parse to reach the end refuses text that only starts as a number: "1-2" passes
    // the character check, but parsing stops after the 1.
    if (ec != std::errc() || end != digits.data() + digits.size()) {
        error = "'" + std::string(text) + "' is not a number";
        return false;
    }
    return true;
}

}  // namespace

fs::path ResolveDataDir(const std::optional<fs::path>& flag) {
    if (flag) return *flag;
    // A relative $XDG_DATA_HOME is invalid by its own convention and is passed over.
    if (auto xdg = Environment("XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute()) {
        return fs::path(*xdg) / "gridbrawl";
    }
    if (auto home = Environment("HOME")) return fs::path(*home) / ".local" / "share" / "gridbrawl";
    return fs::path("gridbrawl-data");
}

bool ParseStoreValue(std::string_view text, StoreValue& out, std::string& error) {
    // Checking the characters first keeps out "inf", "nan", hex and surrounding spaces, which the
    // number parsers would otherwise take or half-take.
    for (char c : text) {
        if (!IsNumberCharacter(c)) {
            error = "'" + std::string(text) + "' is not a number";
            return false;
        }
    }
    // The spelling picks the kind, not the value: "30" is an int, "30.0" and "3e1" are floats. A
    // whole number too large for int is refused as out of range, not turned into a float.
    if (text.find_first_of(".eE") == std::string_view::npos) {
        int value = 0;
        if (!ParseNumber(text, value, error)) return false;
        out = value;
        return true;
    }
    float value = 0;
    if (!ParseNumber(text, value, error)) return false;
    out = value;
    return true;
}

std::string FormatStoreValue(const StoreValue& value) {
    char text[32];
    if (const int* i = std::get_if<int>(&value)) {
        // to_chars writes no terminating null; the end pointer it returns bounds the string.
        return std::string(text, std::to_chars(text, text + sizeof text, *i).ptr);
    }
    std::string result(text, std::to_chars(text, text + sizeof text, std::get<float>(value)).ptr);
    // The shortest form of 3.0f is "3", which would read back as an int, so it becomes "3.0".
    if (std::isfinite(std::get<float>(value)) && result.find_first_of(".e") == std::string::npos) result += ".0";
    return result;
}

bool ApplyStoreAssignment(SettingsStore& store, std::string_view keyEqualsValue, std::string& error) {
    const size_t equals = keyEqualsValue.find('=');
    // An empty key is refused here; an empty value, as in "KEY=", passes and is refused by the
    // parser.
    if (equals == std::string_view::npos || equals == 0) {
        error = "'" + std::string(keyEqualsValue) + "' is not KEY=VALUE";
        return false;
    }
    StoreValue value;
    if (!ParseStoreValue(keyEqualsValue.substr(equals + 1), value, error)) return false;
    store.Set(keyEqualsValue.substr(0, equals), value);
    return true;
}

}  // namespace gb
