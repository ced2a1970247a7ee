#pragma once
#include <cstdint>

namespace gb {

// A set of layers (0..31), bit i for layer i: what a raycast hits or a camera draws.
struct LayerMask {
    uint32_t bits = 0xFFFFFFFFu;
    bool Contains(int layer) const { return layer >= 0 && layer < 32 && ((bits >> layer) & 1u); }
    static constexpr LayerMask Only(int layer) { return LayerMask{1u << layer}; }
    friend bool operator==(const LayerMask&, const LayerMask&) = default;
};

}  // namespace gb
