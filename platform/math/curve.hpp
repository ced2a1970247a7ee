#pragma once
// Curve: a keyframed float curve. Between two keys the value follows a cubic Hermite segment
// set by the keys' values and tangents; before the first key and after the last it holds the end
// value. A key written with time and value only gets the slopes to its neighbours as tangents, so
// a curve made of such keys is the straight lines between them.
//
// In level data (read by its field codec) a curve is an array of keys in time order, each [time, value] or
// [time, value, inTangent, outTangent]: "c_SlowDown": [[0, 0], [1, 1]].
#include <cstddef>
#include <utility>
#include <vector>


namespace gb {

struct CurveKey {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key
    float outTangent = 0;  // slope leaving the key
    friend bool operator==(const CurveKey&, const CurveKey&) = default;
};

class Curve {
public:
    Curve() = default;
    // Keys must come in time order (equal times make a step).
    explicit Curve(std::vector<CurveKey> keys) : m_keys(std::move(keys)) {}

    // Straight lines through (time, value) points given in time order.
    static Curve Linear(const std::vector<std::pair<float, float>>& points);
    // From (t0, v0) to (t1, v1) with flat tangents at both ends: slow, fast, slow.
    static Curve EaseInOut(float t0, float v0, float t1, float v1);

    // The value at `time`; 0 for a curve without keys.
    float Evaluate(float time) const;

    size_t KeyCount() const { return m_keys.size(); }
    const std::vector<CurveKey>& Keys() const { return m_keys; }
    // Times of the first and last key; 0 for a curve without keys.
    float FirstKeyTime() const { return m_keys.empty() ? 0.0f : m_keys.front().time; }
    float LastKeyTime() const { return m_keys.empty() ? 0.0f : m_keys.back().time; }

    friend bool operator==(const Curve&, const Curve&) = default;

private:
    std::vector<CurveKey> m_keys;
};

// Gives each key marked `linear` the slopes to its neighbours as tangents (one neighbour: that
// slope on both sides; none: flat). Keys come in time order.
void SetLinearTangents(std::vector<CurveKey>& keys, const std::vector<bool>& linear);

}  // namespace gb
