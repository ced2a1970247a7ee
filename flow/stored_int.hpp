#pragma once
// StoredInt: one int of the player's progress in the settings store, with the range the game
// gives it. A save edited by hand or written by an older build may hold any int; reads hold it to
// the range (and say so), and writes take a value worked out in 64 bits and hold it to the range,
// so that no sum or product of stored and configured numbers wraps round into the save.
#include <climits>
#include <cstdint>
#include <string_view>

namespace gb {

class Log;
class SettingsStore;

// `value` held to the int range.
int ClampToInt(int64_t value);

class StoredInt {
public:
    constexpr StoredInt(std::string_view key, int defaultValue, int min, int max = INT_MAX)
        : m_key(key), m_default(defaultValue), m_min(min), m_max(max) {}

    // The stored value (the default when absent), held to the range; a value outside it is
    // reported as a warning naming the key.
    int Read(const SettingsStore& store, Log& log) const;
    // Stores `value` held to the range.
    void Write(SettingsStore& store, int64_t value) const;
    // `value` held to the range.
    int Clamp(int64_t value) const;
    int Max() const { return m_max; }

private:
    std::string_view m_key;
    int m_default;
    int m_min;
    int m_max;
};

// The level being played, 1-based.
inline constexpr StoredInt kStoredLevel{"CurrentLevel", 1, 1};
// The coin balance; it never goes below 0.
inline constexpr StoredInt kStoredCoins{"Coins", 0, 0};
// An ability's level under the key its upgrade button names, 1-based.
constexpr StoredInt StoredAbilityLevel(std::string_view key) { return StoredInt{key, 1, 1}; }

}  // namespace gb
