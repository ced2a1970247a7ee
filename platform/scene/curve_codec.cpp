// The level-data form of a curve: an array of keys in time order, each [time, value] or
// [time, value, inTangent, outTangent]. Keys given as [time, value] get the slopes to their
// neighbours as tangents, so that such a curve is the straight lines between its points.
#include "platform/scene/field_codec.hpp"

#include <string>

namespace gb {

void FieldCodec<Curve, void>::Load(const Json& v, Curve& out, LoadContext& ctx) {
    if (!v.is_array()) {
        ctx.Error("expected a curve: an array of keys [time, value] or [time, value, inTangent, outTangent], got " +
                  codec::Describe(v));
        return;
    }
    std::vector<CurveKey> keys(v.size());
    std::vector<bool> linear(v.size(), false);
    bool ok = true;
    for (size_t i = 0; i < v.size(); ++i) {
        PathScope at(ctx, i);
        const Json& key = v[i];
        const size_t n = key.is_array() && key.size() == 4 ? 4 : 2;
        float f[4] = {0, 0, 0, 0};
        if (!codec::ReadFloats(key, f, n, ctx, "a key [time, value] or [time, value, inTangent, outTangent]")) {
            ok = false;
            continue;
        }
        keys[i] = {f[0], f[1], f[2], f[3]};
        linear[i] = n == 2;
        if (i > 0 && ok && keys[i].time < keys[i - 1].time) {
            ctx.Error("keys go in time order: this key's time " + key[0].dump() + " comes before the previous key's");
            ok = false;
        }
    }
    if (!ok) return;
    SetLinearTangents(keys, linear);
    out = Curve(std::move(keys));
}

Json FieldCodec<Curve, void>::Dump(const Curve& curve) {
    Json keys = Json::array();
    for (const CurveKey& k : curve.Keys())
        keys.push_back(Json::array({codec::FloatJson(k.time), codec::FloatJson(k.value), codec::FloatJson(k.inTangent),
                                    codec::FloatJson(k.outTangent)}));
    return keys;
}

}  // namespace gb
