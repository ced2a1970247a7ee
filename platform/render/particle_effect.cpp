#include "platform/render/particle_effect.hpp"

#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/game_time.hpp"

namespace gb {

GB_REGISTER_COMPONENT(ParticleEffect) {
    cls.Field("kind", &ParticleEffect::kind);
    cls.Field("color", &ParticleEffect::color);
    cls.Field("rate", &ParticleEffect::rate);
    cls.Field("playOnAwake", &ParticleEffect::playOnAwake);
    cls.Field("m_emitStart", ParticleEffect::EmitStartField(), FieldRole::Runtime);
    cls.Field("m_emitEnd", ParticleEffect::EmitEndField(), FieldRole::Runtime);
    cls.Field("m_clearedBefore", ParticleEffect::ClearedBeforeField(), FieldRole::Runtime);
    cls.Field("m_burning", ParticleEffect::BurningField(), FieldRole::Runtime);
    cls.Operation("Play", &ParticleEffect::Play);
    cls.Operation("Stop", &ParticleEffect::Stop);
    cls.Operation("Clear", &ParticleEffect::Clear);
}

namespace {

constexpr float kFireLifetime = 0.9f;
constexpr float kSparkLifetime = 0.5f;
constexpr float kGravity = -9.81f;

// A well-mixed 32-bit hash (the "lowbias32" finaliser): particle paths come from it, so that
// they cost no state and leave the game's random source untouched.
uint32_t Mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// The n-th uniform draw in [0, 1) of a particle.
float Unit(uint32_t seed, uint32_t n) { return static_cast<float>(Mix(seed + n * 0x9e3779b9U) >> 8) * (1.0f / 16777216.0f); }

}  // namespace

void ParticleEffect::Awake() {
    if (playOnAwake) Play();
}

double ParticleEffect::Now() const { return GetScene().Time().time; }

float ParticleEffect::Lifetime() const { return kind == ParticleKind::Fire ? kFireLifetime : kSparkLifetime; }

void ParticleEffect::Play() {
    const double now = Now();
    if (kind == ParticleKind::Fire && m_burning) return;
    // A new run: its particles count from now, and only its own are in the air.
    m_emitStart = now;
    m_clearedBefore = now - 1;
    if (kind == ParticleKind::Fire) m_burning = true;
    else m_emitEnd = now + kSparkBurstSeconds;
}

void ParticleEffect::Stop() {
    const double now = Now();
    m_emitEnd = m_burning ? now : std::min(m_emitEnd, now);
    m_burning = false;
}

void ParticleEffect::Clear() { m_clearedBefore = Now(); }

bool ParticleEffect::IsPlaying() const {
    bool any = false;
    ForEachParticle(Now(), [&any](const Particle&) { any = true; });
    return m_burning || any;
}

Particle ParticleEffect::At(uint32_t index, float age) const {
    const uint32_t seed = Mix(static_cast<uint32_t>(Object().Uid()) * 0x632be5abU + index);
    const float t = age / Lifetime();
    Particle p;
    p.color = color;
    if (kind == ParticleKind::Fire) {
        // Rises from a small disc, drifting and shrinking, reddening as it cools.
        const float angle = Unit(seed, 0) * 6.2831853f, radius = 0.25f * std::sqrt(Unit(seed, 1));
        const float rise = 1.2f + 0.6f * Unit(seed, 2);
        const float drift = 0.3f * (Unit(seed, 3) - 0.5f);
        p.offset = {radius * std::cos(angle) + drift * age, rise * age, radius * std::sin(angle)};
        p.size = 0.35f * (1.0f - t) + 0.05f;
        p.color.g *= 1.0f - 0.6f * t;
        // Particles add up where they overlap: each alone is faint, so that the core glows and
        // the edge stays soft.
        p.color.a *= 0.6f * (1.0f - t) * (1.0f - t);
        return p;
    }
    // Flies out from the point in a random direction and falls.
    const float z = 2.0f * Unit(seed, 0) - 1.0f, angle = Unit(seed, 1) * 6.2831853f;
    const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
    const Vec3 direction{ring * std::cos(angle), std::abs(z), ring * std::sin(angle)};
    const float speed = 3.0f + 3.0f * Unit(seed, 2);
    p.offset = direction * (speed * age) + Vec3(0, 0.5f * kGravity * age * age, 0);
    p.size = 0.08f;
    p.color.a *= 1.0f - t;
    return p;
}

}  // namespace gb
