#include "platform/math/math_types.hpp"

#include <cmath>

#include <glm/gtx/quaternion.hpp>

namespace gb {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;
}  // namespace

float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    if (d >= 360.0f || d == 0.0f) d = 0.0f;  // also turns -0 into 0
    return d;
}

namespace {

// glm::angleAxis, without the sine and cosine for an angle of exactly +0: the identity is what it
// gives then (cos 0 = 1, axis · +0 = +0), so the products below come out the same to the bit.
Quat TurnAbout(float radians, Vec3 axis) {
    if (radians == 0 && !std::signbit(radians)) return Quat(1, 0, 0, 0);
    return glm::angleAxis(radians, axis);
}

}  // namespace

Quat QuatFromEuler(Vec3 degrees) {
    const Quat qx = TurnAbout(degrees.x * kDegToRad, Vec3{1, 0, 0});
    const Quat qy = TurnAbout(degrees.y * kDegToRad, Vec3{0, 1, 0});
    const Quat qz = TurnAbout(degrees.z * kDegToRad, Vec3{0, 0, 1});
    return glm::normalize(qy * qx * qz);
}

Vec3 EulerFromQuat(Quat q) {
    // m[column][row]; the rotation is Ry * Rx * Rz, so row 1, column 2 holds -sin(x).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    const float sinX = glm::clamp(-m[2][1], -1.0f, 1.0f);
    float x, y, z;
    if (std::fabs(sinX) < 0.99999f) {
        x = std::asin(sinX);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: z and y turn about the same axis; put it all in y.
        x = sinX > 0 ? 1.5707963267948966f : -1.5707963267948966f;
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Wrap360(x * kRadToDeg), Wrap360(y * kRadToDeg), Wrap360(z * kRadToDeg)};
}

Quat AngleAxis(float degrees, Vec3 axis) {
    const float len = glm::length(axis);
    if (len < 1e-12f) return kIdentityQuat;
    return glm::angleAxis(degrees * kDegToRad, axis / len);
}

Quat NlerpClamped(Quat a, Quat b, float t) {
    t = glm::clamp(t, 0.0f, 1.0f);
    if (glm::dot(a, b) < 0) b = -b;
    return glm::normalize(Quat{a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                               a.z + (b.z - a.z) * t});
}

Quat SlerpClamped(Quat a, Quat b, float t) {
    return glm::normalize(glm::slerp(a, b, glm::clamp(t, 0.0f, 1.0f)));
}

Vec3 LerpClamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * glm::clamp(t, 0.0f, 1.0f); }

float LerpClamped(float a, float b, float t) { return a + (b - a) * glm::clamp(t, 0.0f, 1.0f); }

Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
    const Vec3 d = target - current;
    const float dist = glm::length(d);
    if (dist <= maxDelta || dist == 0.0f) return target;
    return current + d / dist * maxDelta;
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float AngleBetween(Vec3 a, Vec3 b) {
    const float denom = glm::length(a) * glm::length(b);
    if (denom < 1e-15f) return 0;
    return std::acos(glm::clamp(glm::dot(a, b) / denom, -1.0f, 1.0f)) * kRadToDeg;
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    if (glm::length(forward) < 1e-12f) return kIdentityQuat;
    const Vec3 f = glm::normalize(forward);
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) r = glm::cross(Vec3{1, 0, 0}, f);  // up parallel to forward
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    return glm::normalize(glm::quat_cast(glm::mat3{r, u, f}));
}

}  // namespace gb
