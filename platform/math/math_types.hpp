#pragma once
// Engine value types on glm: positions and directions in world units, rotations as quaternions,
// colours with components in 0..1, 4x4 matrices in glm's column-major order.
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace gb {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

inline constexpr Quat kIdentityQuat{1.0f, 0.0f, 0.0f, 0.0f};  // glm's order is (w, x, y, z)

// The axes turned by the unit rotation q: q * (1, 0, 0) and so on, worked out without the
// products with the axis's zeros.
inline Vec3 XAxisOf(Quat q) {
    return {1 - 2 * (q.y * q.y + q.z * q.z), 2 * (q.x * q.y + q.w * q.z), 2 * (q.x * q.z - q.w * q.y)};
}
inline Vec3 YAxisOf(Quat q) {
    return {2 * (q.x * q.y - q.w * q.z), 1 - 2 * (q.x * q.x + q.z * q.z), 2 * (q.y * q.z + q.w * q.x)};
}
inline Vec3 ZAxisOf(Quat q) {
    return {2 * (q.x * q.z + q.w * q.y), 2 * (q.y * q.z - q.w * q.x), 1 - 2 * (q.x * q.x + q.y * q.y)};
}

// Euler angles in degrees, applied about z, then x, then y (a heading is the angle about y).
Quat QuatFromEuler(Vec3 degrees);
// The same angles read back, each in [0, 360).
Vec3 EulerFromQuat(Quat q);
// Rotation of `degrees` about `axis` (need not be normalised; a zero axis gives identity).
Quat AngleAxis(float degrees, Vec3 axis);
// A unit direction square to v (not zero): z crossed with it, or x where v lies along z.
inline Vec3 SquareTo(Vec3 v) {
    Vec3 axis = glm::cross(Vec3{0, 0, 1}, v);
    if (glm::dot(axis, axis) < 1e-12f * glm::dot(v, v)) axis = glm::cross(Vec3{1, 0, 0}, v);
    return glm::normalize(axis);
}

// The shortest rotation that turns direction `from` onto direction `to`: the quaternion of the
// half-way turn, (|f||t| + f·t, f × t) normalised. Its first part cancels towards half a turn,
// where it is taken as |f × t|² / (|f||t| − f·t) instead, so a direction a hair from opposite
// still turns onto its target. Exactly opposite directions have no one shortest turn: a half
// turn about z or x crossed with `from`. Inline: a caller turning a fixed axis (an arrow's nose)
// has much of it worked out when compiled.
inline Quat FromToRotation(Vec3 from, Vec3 to) {
    const float lf = glm::length(from), lt = glm::length(to);
    if (lf < 1e-12f || lt < 1e-12f) return kIdentityQuat;
    const float lengths = lf * lt;
    const float along = glm::dot(from, to);
    const Vec3 across = glm::cross(from, to);
    const float across2 = glm::dot(across, across);
    if (along < 0 && across2 <= 1e-12f * lengths * lengths) {
        const Vec3 axis = SquareTo(from);
        return Quat(0, axis.x, axis.y, axis.z);
    }
    const float w = along >= 0 ? lengths + along : across2 / (lengths - along);
    return glm::normalize(Quat(w, across.x, across.y, across.z));
}

// FromToRotation from the x axis, with the products of its zeros and ones left out: they change
// no bit of the result. An arrow turns its nose, its x axis, so every frame.
inline Quat FromXAxisRotation(Vec3 to) {
    const float lt = glm::length(to);
    if (lt < 1e-12f) return kIdentityQuat;
    const float along = to.x;
    const float across2 = to.z * to.z + to.y * to.y;
    if (along < 0 && across2 <= 1e-12f * lt * lt) return Quat(0, 0, 1, 0);  // a half turn about y
    const float w = along >= 0 ? lt + along : across2 / (lt - along);
    return glm::normalize(Quat(w, 0, -to.z, to.y));
}

// Blends with t held in [0, 1]: a normalised linear blend and a spherical one, both on the
// short way round.
Quat NlerpClamped(Quat a, Quat b, float t);
Quat SlerpClamped(Quat a, Quat b, float t);
// The direction the share t (held in [0, 1]) of the way from direction `from` to direction `to`
// along the great circle through both; both of unit length, and so is the result. Opposite
// directions turn about an axis square to `from`. The angle comes from its sine near 0 and half
// a turn, where acos of the dot product loses precision; the result is `from` turned by t of that
// angle towards the part of `to` perpendicular to it. Inline: an arrow in flight takes it every
// frame.
inline Vec3 SlerpDirection(Vec3 from, Vec3 to, float t) {
    t = glm::clamp(t, 0.0f, 1.0f);
    const float cosAngle = glm::dot(from, to);
    const Vec3 across = glm::cross(from, to);
    const float sinAngle = glm::length(across);
    Vec3 perpendicular;
    float angle;
    if (sinAngle > 1e-6f) {
        // The better conditioned of the two: asin near 0 and half a turn, acos in between.
        if (cosAngle > 0.7f) angle = std::asin(sinAngle);
        else if (cosAngle < -0.7f) angle = 3.14159265358979323846f - std::asin(sinAngle);
        else angle = std::acos(cosAngle);
        perpendicular = (to - from * cosAngle) / sinAngle;
    } else if (cosAngle > 0) {
        return from;  // the same direction
    } else {
        // Opposite: any axis square to `from` is as short.
        angle = 3.14159265358979323846f;
        perpendicular = glm::cross(SquareTo(from), from);
    }
    const float turned = t * angle;
    return from * std::cos(turned) + perpendicular * std::sin(turned);
}
Vec3 LerpClamped(Vec3 a, Vec3 b, float t);
float LerpClamped(float a, float b, float t);
// Steps from `current` towards `target` by at most `maxDelta`, landing on it exactly.
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta);
float MoveTowards(float current, float target, float maxDelta);
// Angle in degrees between two directions, 0..180.
float AngleBetween(Vec3 a, Vec3 b);
// Rotation whose +z looks along `forward` with +y as close to `up` as possible.
Quat LookRotation(Vec3 forward, Vec3 up = {0, 1, 0});
// The angle in degrees brought into [0, 360).
float Wrap360(float degrees);

}  // namespace gb
