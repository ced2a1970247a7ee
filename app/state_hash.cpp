/*
 * Folds a run's state, or a file's bytes, into one 64-bit number, and decides after which frames
 * such a number is due. The typed Add overloads reduce their values to bytes that end in AddRaw,
 * the one place that changes m_hash. Each step builds on the hash so far, so the order of the Add
 * calls is part of the result: reordering, adding or dropping one makes existing recordings differ
 * on replay.
 */
#include "app/state_hash.hpp"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "combat/health.hpp"
#include "platform/physics/physics_body.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/settings_store.hpp"

namespace gb {

uint64_t StateHash::State(const Scene& scene, const SettingsStore& store) {
    StateHash h;
    scene.ForEachObject([&](SceneObject& o) {
        h.Add(o.Uid());
        h.Add(uint64_t{o.ActiveInHierarchy()});
        h.Add(o.Position());
        h.Add(o.Rotation());
        if (const PhysicsBody* body = o.GetComponent<PhysicsBody>()) {
            h.Add(body->velocity);
            h.Add(body->angularVelocity);
        }
        if (const Health* health = o.GetComponent<Health>()) h.Add(health->CurrentHealth);
    });
    for (const SettingsEntry& entry : store.List()) {
        h.Add(entry.key);
        // The kind keeps equal bits apart: int 1065353216 and float 1.0 are both 0x3f800000.
        h.Add(StoreKindName(entry.value));
        if (const int* i = std::get_if<int>(&entry.value)) h.Add(static_cast<uint64_t>(static_cast<int64_t>(*i)));
        else h.Add(std::get<float>(entry.value));
    }
    return h.Value();
}

uint64_t StateHash::Bytes(std::string_view bytes) {
    StateHash h;
    h.AddRaw(bytes.data(), bytes.size());
    return h.Value();
}

std::string StateHash::Hex(uint64_t hash) {
    // Sixteen digits and the terminating null.
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, hash);
    return text;
}

int64_t StateHash::Second(int64_t frame, float dt) {
    // Frames count from 0, hence the + 1: at dt 0.25, frame 3 gives 4 * 0.25 = 1 second.
    return static_cast<int64_t>(std::floor(static_cast<double>(frame + 1) * static_cast<double>(dt) + 1e-9));
}

bool StateHash::EndsSecond(int64_t frame, float dt) {
    // At dt 0.25, frame 3 raises the count from 0 to 1 and ends a second; frame 4 leaves it at 1.
    return frame == 0 ? Second(0, dt) > 0 : Second(frame, dt) > Second(frame - 1, dt);
}

// Strings go in with their length first, so that "ab"+"c" and "a"+"bc" differ.
void StateHash::Add(std::string_view bytes) {
    Add(static_cast<uint64_t>(bytes.size()));
    AddRaw(bytes.data(), bytes.size());
}

void StateHash::Add(uint64_t value) {
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));  // little-endian everywhere
    AddRaw(bytes, sizeof bytes);
}

void StateHash::Add(float value) {
    if (value == 0) value = 0;  // -0 and 0 are one value
    if (std::isnan(value)) value = std::numeric_limits<float>::quiet_NaN();
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    Add(uint64_t{bits});
}

void StateHash::Add(Vec3 value) {
    Add(value.x);
    Add(value.y);
    Add(value.z);
}

void StateHash::Add(Quat value) {
    Add(value.x);
    Add(value.y);
    Add(value.z);
    Add(value.w);
}

void StateHash::AddRaw(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    // The xor comes before the multiplication, as FNV-1a requires; the unsigned product wraps
    // modulo 2^64.
    for (size_t i = 0; i < size; ++i) m_hash = (m_hash ^ bytes[i]) * 0x100000001b3ull;
}

}  // namespace gb
