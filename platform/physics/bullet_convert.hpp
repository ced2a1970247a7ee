#pragma once
// Conversions between the engine's glm values and Bullet's (internal to platform/physics).
#include <btBulletDynamicsCommon.h>

#include "platform/math/math_types.hpp"

namespace gb::physics_detail {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline btTransform ToBt(Vec3 p, Quat q) { return btTransform(ToBt(q), ToBt(p)); }
inline Vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
inline btVector3 Mask(const btVector3& v, const btVector3& factor) { return v * factor; }

}  // namespace gb::physics_detail
