#pragma once
// StateHash: the digest of a run's state that `sim --record` keeps once a second of game time and
// `sim --replay` compares. What goes into it is decided here and only here (State): for every
// scene object in scene order its uid, whether it is active, its world position and rotation;
// for a physics body its velocity and angular velocity; for a section its health; then every
// settings-store entry by key. Floats go in by their bits, with -0 taken as 0 and every NaN as
// one NaN, so that the digest is the same for the same values on every platform. FNV-1a, 64 bits:
// simple, stable across versions, and enough to tell two states apart.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/math/math_types.hpp"

namespace gb {

class Scene;
class SettingsStore;

class StateHash {
public:
    // The digest of the scene's and the store's state at the end of a frame.
    static uint64_t State(const Scene& scene, const SettingsStore& store);
    // The digest of a file's bytes (the level a recording was made with).
    static uint64_t Bytes(std::string_view bytes);
    // Sixteen lower-case hex digits.
    static std::string Hex(uint64_t hash);
    // A run's hashes fall after the last frame of every whole second of game time (frames * dt,
    // the fixed frame clock) and after the run's last frame.
    static bool EndsSecond(int64_t frame, float dt);
    // The whole seconds of game time that have passed after `frame`.
    static int64_t Second(int64_t frame, float dt);

    void Add(std::string_view bytes);
    void Add(uint64_t value);
    void Add(float value);
    void Add(Vec3 value);
    void Add(Quat value);
    uint64_t Value() const { return m_hash; }

private:
    void AddRaw(const void* data, size_t size);

    uint64_t m_hash = 0xcbf29ce484222325ull;
};

}  // namespace gb
