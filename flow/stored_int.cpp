/*
 * Holds progress numbers to their ranges on both sides of the settings store: Read clamps and
 * warns, Write clamps without a word, and both go through Clamp.
 */
#include "flow/stored_int.hpp"

#include <algorithm>
#include <string>

#include "platform/services/log.hpp"
#include "platform/services/settings_store.hpp"

namespace gb {

int ClampToInt(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }

int StoredInt::Clamp(int64_t value) const { return static_cast<int>(std::clamp<int64_t>(value, m_min, m_max)); }

int StoredInt::Read(const SettingsStore& store, Log& log) const {
    const int stored = store.GetInt(m_key, m_default);
    const int held = Clamp(stored);
    if (held != stored) {
        // Nothing is written back here, so a stored level of 0 reads as 1 and warns on each read
        // until a Write replaces it.
        log.Warning("settings store: \"" + std::string(m_key) + "\" holds " + std::to_string(stored) +
                    ", outside the game's range " + std::to_string(m_min) + " to " + std::to_string(m_max) +
                    "; reading it as " + std::to_string(held));
    }
    return held;
}

void StoredInt::Write(SettingsStore& store, int64_t value) const { store.SetInt(m_key, Clamp(value)); }

}  // namespace gb
