#pragma once
// A reported field loads, dumps and copies as its value; a load is a write like any other.
#include "platform/physics/reported_field.hpp"
#include "platform/scene/class_registry.hpp"

namespace gb {

template <class Owner, class T>
struct FieldCodec<ReportedField<Owner, T>> {
    static constexpr bool kHasReferences = false;
    static void Load(const Json& v, ReportedField<Owner, T>& out, LoadContext& ctx) {
        T value = out;
        FieldCodec<T>::Load(v, value, ctx);
        out = value;
    }
    static Json Dump(const ReportedField<Owner, T>& v) { return FieldCodec<T>::Dump(v.Get()); }
};

}  // namespace gb
