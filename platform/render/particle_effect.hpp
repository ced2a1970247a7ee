#pragma once
// ParticleEffect: fire or sparks at its object. Particles are not simulated frame by frame: the
// i-th particle of a run is born at a fixed time after the run began and its path is a function
// of i and its age alone, so a headless run pays nothing for effects and a drawn frame shows the
// same particles whatever the frame rate.
//
// Fire burns while it plays; sparks fly from one short burst per Play. Stop ends emission and
// lets the particles in the air finish; Clear removes those in the air and keeps emission as it
// is. A Play that starts a new run (any burst, or a fire that was stopped) shows only that run's
// particles: the tail of an earlier one goes, as Clear would take it. Switching the object off hides the effect; switched on again, a fire that still plays
// shows at once.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/math/math_types.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/field_codec.hpp"

namespace gb {

enum class ParticleKind { Fire, Sparks };

// One particle as drawn: offset from the effect's object in world units, its size and colour.
struct Particle {
    Vec3 offset{0, 0, 0};
    float size = 0;
    Rgba color;
};

class ParticleEffect final : public Component {
public:
    static constexpr float kSparkBurstSeconds = 0.15f;

    // Configured in the level data.
    ParticleKind kind = ParticleKind::Fire;
    Rgba color{1.0f, 0.55f, 0.1f, 1.0f};
    float rate = 40;  // particles a second while emitting
    bool playOnAwake = true;

    void Awake() override;

    void Play();
    void Stop();
    void Clear();
    // Emitting, or particles still in the air.
    bool IsPlaying() const;

    // Seconds a particle of this kind lives.
    float Lifetime() const;
    // Calls fn(const Particle&) for every particle alive at `time` (scaled game time).
    template <class Fn>
    void ForEachParticle(double time, Fn&& fn) const;

    // For the class registration, which reaches fields by member pointer.
    static auto EmitStartField() { return &ParticleEffect::m_emitStart; }
    static auto EmitEndField() { return &ParticleEffect::m_emitEnd; }
    static auto ClearedBeforeField() { return &ParticleEffect::m_clearedBefore; }
    static auto BurningField() { return &ParticleEffect::m_burning; }

private:
    double Now() const;
    Particle At(uint32_t index, float age) const;

    // Runtime: emission runs from m_emitStart to m_emitEnd, or on while m_burning (a fire that
    // plays); particles born at or before m_clearedBefore are gone. Before the first Play nothing was
    // emitted.
    double m_emitStart = 0;
    double m_emitEnd = 0;
    double m_clearedBefore = 0;
    bool m_burning = false;
};

template <class Fn>
void ParticleEffect::ForEachParticle(double time, Fn&& fn) const {
    if (!(rate > 0)) return;
    const double interval = 1.0 / rate;
    const double firstBirth = std::max({m_emitStart, m_clearedBefore, time - Lifetime()});
    const double lastBirth = m_burning ? time : std::min(time, m_emitEnd);
    if (lastBirth < firstBirth) return;
    const auto first = static_cast<uint32_t>(std::ceil((firstBirth - m_emitStart) / interval - 1e-9));
    const auto last = static_cast<uint32_t>(std::floor((lastBirth - m_emitStart) / interval + 1e-9));
    for (uint32_t i = first; i <= last; ++i) {
        const double birth = m_emitStart + i * interval;
        if (birth <= m_clearedBefore) continue;
        fn(At(i, static_cast<float>(time - birth)));
    }
}

}  // namespace gb

GB_ENUM_NAMES(gb::ParticleKind, "fire", "sparks");
