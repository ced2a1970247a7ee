#include "platform/math/curve.hpp"

#include <algorithm>
#include <string>

namespace gb {

namespace {

// Slope of the straight line from key a to key b; 0 across a step.
float Slope(const CurveKey& a, const CurveKey& b) {
    const float dt = b.time - a.time;
    return dt > 0 ? (b.value - a.value) / dt : 0.0f;
}

// Gives the keys flagged in `linear` the slopes to their neighbours as tangents.
}  // namespace

void SetLinearTangents(std::vector<CurveKey>& keys, const std::vector<bool>& linear) {
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!linear[i]) continue;
        const bool hasPrev = i > 0, hasNext = i + 1 < keys.size();
        const float in = hasPrev ? Slope(keys[i - 1], keys[i]) : hasNext ? Slope(keys[i], keys[i + 1]) : 0.0f;
        keys[i].inTangent = in;
        keys[i].outTangent = hasNext ? Slope(keys[i], keys[i + 1]) : in;
    }
}

Curve Curve::Linear(const std::vector<std::pair<float, float>>& points) {
    std::vector<CurveKey> keys;
    keys.reserve(points.size());
    for (const auto& [time, value] : points) keys.push_back({time, value, 0, 0});
    SetLinearTangents(keys, std::vector<bool>(keys.size(), true));
    return Curve(std::move(keys));
}

Curve Curve::EaseInOut(float t0, float v0, float t1, float v1) { return Curve({{t0, v0, 0, 0}, {t1, v1, 0, 0}}); }

float Curve::Evaluate(float time) const {
    if (m_keys.empty()) return 0;
    if (time <= m_keys.front().time) return m_keys.front().value;
    if (time >= m_keys.back().time) return m_keys.back().value;
    // The first key later than `time`; the segment runs from the key before it.
    const auto next = std::upper_bound(m_keys.begin(), m_keys.end(), time,
                                       [](float t, const CurveKey& k) { return t < k.time; });
    const CurveKey& a = *(next - 1);
    const CurveKey& b = *next;
    const float dt = b.time - a.time;
    const float s = (time - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace gb
