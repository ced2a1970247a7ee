/*
 * Picks at compile time, from a field's C++ type, how its value is read from JSON, written back to
 * JSON and adapted to a new instance. Load reports problems through the LoadContext and returns
 * nothing; kHasReferences says whether a type needs its Remap run. A reference goes through two
 * stages: Load stores the raw index and generation of a prototype, and Remap later swaps them for
 * the instance's own target. Vectors hand the work to their element's codec, records to functions
 * that take their ClassInfo. OperationArgCodec is a separate family that converts operation
 * arguments to parameter types and returns its errors as text.
 */
#pragma once
// Field codecs: reading a field from level data (with errors that name the place), writing it to
// a state dump, and remapping the references it holds when a template is instantiated.
// Include class_registry.hpp rather than this file.
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/math/curve.hpp"
#include "platform/math/math_types.hpp"
#include "platform/scene/class_registry.hpp"
#include "platform/scene/json.hpp"
#include "platform/scene/layer_mask.hpp"
#include "platform/scene/level_refs.hpp"
#include "platform/scene/load_context.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class SceneObject;
class Component;

// Names of an enum's values, in value order from 0: specialise with GB_ENUM_NAMES.
template <class E>
struct EnumNames;

// The position of a name is its value: GB_ENUM_NAMES(Mode, "off", "on") gives 0 "off" and 1 "on",
// so an enum with gaps or a non-zero start does not fit. The array's element type is deduced as
// const char*. The macro specialises a template of gb, so it cannot be used inside a class or an
// unrelated namespace.
#define GB_ENUM_NAMES(E, ...)                                              \
    template <>                                                            \
    struct gb::EnumNames<E> {                                              \
        static constexpr std::array kNames = {__VA_ARGS__};                \
    }

namespace codec {
// A JSON description of a value, for messages: `"five"`, `a number`, `an array of 2`.
std::string Describe(const Json& value);
// The shortest decimal that reads back as the same float.
Json FloatJson(float value);
bool ReadFloat(const Json& value, float& out, LoadContext& ctx);
bool ReadFloats(const Json& value, float* out, size_t count, LoadContext& ctx, const char* what);
// The callers below pass both bounds as inclusive and use `out` only when the result is true.
bool ReadInt(const Json& value, int64_t min, int64_t max, int64_t& out, LoadContext& ctx);
Json DumpObjectRef(const SceneObject* object);
Json DumpComponentRef(const Component* component);
// Parses "object:<id>" / "component:<id>/<Type>" and resolves it through the context. Callers
// that take null handle it first; `nullAllowed` only says whether messages offer it.
bool ReadObjectRef(const Json& value, uint32_t& index, uint32_t& generation, LoadContext& ctx, bool nullAllowed = true);
const Component* ReadComponentRef(const Json& value, uint32_t& index, uint32_t& generation, LoadContext& ctx,
                                  bool nullAllowed = true);
// Parses "<prefix>:<name>"; false (with an error) when the text has another form.
bool ReadNamedRef(const Json& value, std::string_view prefix, std::string& name, LoadContext& ctx,
                  bool nullAllowed = true);
SceneObject* RemapObject(uint32_t index, uint32_t generation, const RemapContext& ctx);
Component* RemapComponent(uint32_t index, uint32_t generation, const RemapContext& ctx);
Json DumpTemplateRef(const ObjectTemplate* tmpl);
Json DumpRecordFields(const ClassInfo& cls, const void* self);
void LoadRecordFields(const ClassInfo& cls, void* self, const Json& value, LoadContext& ctx);
void RemapRecordFields(const ClassInfo& cls, void* self, const RemapContext& ctx);
}  // namespace codec

// Fallback for types that match no specialisation. Enable is the slot in which the partial
// specialisations below put their std::enable_if_t condition.
template <class T, class Enable>
struct FieldCodec {
    // The condition depends on T so that it is evaluated when a codec is instantiated; a plain
    // `false` could stop the build even if no such field existed.
    static_assert(sizeof(T) == 0, "no FieldCodec for this field type");
};

namespace codec {
void VisitRecordLevelRefs(const ClassInfo& cls, const void* self, LevelRefVisitor& visitor);
}  // namespace codec

template <>
struct FieldCodec<bool> {
    static constexpr bool kHasReferences = false;
    // Strict about type: 0, 1 and "true" are errors. On an error `out` keeps the value it had, so
    // a field's default survives a bad entry.
    static void Load(const Json& v, bool& out, LoadContext& ctx) {
        if (v.is_boolean()) out = v.get<bool>();
        else ctx.Error("expected true or false, got " + codec::Describe(v));
    }
    static Json Dump(bool v) { return v; }
};

// Covers the integer types of every width and sign; bool counts as integral in C++ but has its own
// codec above.
template <class I>
struct FieldCodec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static constexpr bool kHasReferences = false;
    static void Load(const Json& v, I& out, LoadContext& ctx) {
        // True for 64-bit unsigned types, whose upper half does not fit in int64_t. A uint32_t is
        // 4 bytes wide, so it takes the ordinary ReadInt path.
        constexpr bool kBeyondInt64 = std::is_unsigned_v<I> && sizeof(I) >= sizeof(int64_t);
        if constexpr (kBeyondInt64) {
            // ReadInt works in int64_t; the JSON reader gives every non-negative integer as unsigned.
            if (v.is_number_unsigned()) {
                out = static_cast<I>(v.get<uint64_t>());
                return;
            }
            // Non-negative integers have returned by now, so this catches negative ones: -3 gives
            // "-3 is out of range (0 to 18446744073709551615)". Other kinds of value fall through
            // to ReadInt.
            if (v.is_number_integer()) {
                ctx.Error(v.dump() + " is out of range (0 to " + std::to_string(std::numeric_limits<I>::max()) + ")");
                return;
            }
        }
        // Casting the maximum of a 64-bit unsigned type to int64_t would give -1 and an empty
        // range 0 to -1, so the int64_t maximum stands in for it.
        const int64_t max = kBeyondInt64 ? std::numeric_limits<int64_t>::max()
                                         : static_cast<int64_t>(std::numeric_limits<I>::max());
        int64_t wide = 0;
        // The bounds are those of I, so the narrowing cast after a successful read loses nothing:
        // for int8_t they are -128 and 127.
        if (codec::ReadInt(v, static_cast<int64_t>(std::numeric_limits<I>::min()), max, wide, ctx))
            out = static_cast<I>(wide);
    }
    static Json Dump(I v) { return v; }
};

template <>
struct FieldCodec<float> {
    static constexpr bool kHasReferences = false;
    static void Load(const Json& v, float& out, LoadContext& ctx) { codec::ReadFloat(v, out, ctx); }
    static Json Dump(float v) { return codec::FloatJson(v); }
};

template <>
struct FieldCodec<double> {
    static constexpr bool kHasReferences = false;
    static void Load(const Json& v, double& out, LoadContext& ctx) {
        if (v.is_number()) out = v.get<double>();
        else ctx.Error("expected a number, got " + codec::Describe(v));
    }
    // JSON has no notation for NaN or infinity, so both are dumped as null. Load accepts numbers
    // only, integers included.
    static Json Dump(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }
};

template <>
struct FieldCodec<std::string> {
    static constexpr bool kHasReferences = false;
    static void Load(const Json& v, std::string& out, LoadContext& ctx) {
        if (v.is_string()) out = v.get<std::string>();
        else ctx.Error("expected a string, got " + codec::Describe(v));
    }
    static Json Dump(const std::string& v) { return v; }
};

template <glm::length_t N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
    using V = glm::vec<N, float, glm::defaultp>;
    static constexpr bool kHasReferences = false;
    static void Load(const Json& v, V& out, LoadContext& ctx) {
        // Components are read into a temporary first, so an array that fails part of the way
        // through leaves `out` as it was rather than half overwritten.
        float f[N];
        if (codec::ReadFloats(v, f, N, ctx, nullptr))
            for (glm::length_t i = 0; i < N; ++i) out[i] = f[i];
    }
    static Json Dump(const V& v) {
        Json a = Json::array();
        for (glm::length_t i = 0; i < N; ++i) a.push_back(codec::FloatJson(v[i]));
        return a;
    }
};

// Rotations are written as Euler angles in degrees ([x, y, z]) or as a quaternion [x, y, z, w];
// they are dumped as the quaternion.
template <>
struct FieldCodec<Quat> {
    static constexpr bool kHasReferences = false;
    static void Load(const Json& v, Quat& out, LoadContext& ctx);
    static Json Dump(const Quat& q);
};

template <>
struct FieldCodec<Rgba> {
    static constexpr bool kHasReferences = false;
    static void Load(const Json& v, Rgba& out, LoadContext& ctx);
    static Json Dump(const Rgba& c);
};

template <>
struct FieldCodec<Mat4> {
    static constexpr bool kHasReferences = false;
    static void Load(const Json& v, Mat4& out, LoadContext& ctx);
    static Json Dump(const Mat4& m);
};

// A curve: an array of keys [time, value] or [time, value, inTangent, outTangent] in time order.
template <>
struct FieldCodec<Curve, void> {
    static constexpr bool kHasReferences = false;
    static void Load(const Json& v, Curve& out, LoadContext& ctx);
    static Json Dump(const Curve& curve);
};

template <>
struct FieldCodec<LayerMask> {
    static constexpr bool kHasReferences = false;
    static void Load(const Json& v, LayerMask& out, LoadContext& ctx);
    // Dumped as one number holding the bit set: layers 0 and 2 give 1 + 4 = 5, and the default of
    // all layers gives 4294967295.
    static Json Dump(const LayerMask& m) { return m.bits; }
};

// Enums are read by name or by number and dumped by name. Each enum used as a field needs a
// GB_ENUM_NAMES entry, or Names() does not compile.
template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr bool kHasReferences = false;
    static constexpr auto& Names() { return EnumNames<E>::kNames; }
    static void Load(const Json& v, E& out, LoadContext& ctx) {
        if (v.is_string()) {
            const auto s = v.get<std::string>();
            // The match is exact, including case, and the index found becomes the enum value. If a
            // name is listed twice, the first position wins.
            for (size_t i = 0; i < Names().size(); ++i)
                if (s == Names()[i]) {
                    out = static_cast<E>(i);
                    return;
                }
            std::string options;
            for (const char* n : Names()) options += (options.empty() ? "" : ", ") + std::string(n);
            ctx.Error("unknown value \"" + s + "\" (expected one of " + options + ")");
            return;
        }
        // Not a string, so it must be an integer that has a name: with three names, 0 to 2 are
        // accepted.
        int64_t i = 0;
        if (codec::ReadInt(v, 0, static_cast<int64_t>(Names().size()) - 1, i, ctx)) out = static_cast<E>(i);
    }
    // A value without a name is dumped as its number. With a 64-bit size_t, an enum value of -1
    // becomes a huge index, fails the bound check, and is -1 again after the cast back to int64_t.
    static Json Dump(E v) {
        const auto i = static_cast<size_t>(v);
        return i < Names().size() ? Json(Names()[i]) : Json(static_cast<int64_t>(i));
    }
};

// A vector has references exactly when its element type does, so nested vectors and vectors of
// records are covered too.
template <class T>
struct FieldCodec<std::vector<T>> {
    static constexpr bool kHasReferences = FieldCodec<T>::kHasReferences;
    // Replaces the whole vector rather than appending. A bad element is reported but keeps its
    // place with a default value: ["a", 5, "c"] read into strings gives "a", "" and "c" plus one
    // error. Something other than an array leaves `out` unchanged.
    static void Load(const Json& v, std::vector<T>& out, LoadContext& ctx) {
        if (!v.is_array()) {
            ctx.Error("expected an array, got " + codec::Describe(v));
            return;
        }
        std::vector<T> items(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            // Constructed anew for each element, so that its lifetime spans exactly that element's
            // Load and errors can carry the index.
            PathScope at(ctx, i);
            FieldCodec<T>::Load(v[i], items[i], ctx);
        }
        out = std::move(items);
    }
    static Json Dump(const std::vector<T>& v) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(FieldCodec<T>::Dump(e));
        return a;
    }
    // Callable for any element type: without references the body compiles to nothing, which
    // matters because codecs such as the one for float have no Remap.
    static void Remap(std::vector<T>& v, const RemapContext& ctx) {
        if constexpr (kHasReferences)
            for (auto& e : v) FieldCodec<T>::Remap(e, ctx);
    }
    // Takes part only when NamesLevelData<T> holds, so the call to the element codec's
    // VisitLevelRefs is never compiled for a type that lacks it.
    static void VisitLevelRefs(const std::vector<T>& v, LevelRefVisitor& visitor)
        requires NamesLevelData<T>
    {
        for (const auto& e : v) FieldCodec<T>::VisitLevelRefs(e, visitor);
    }
};

// References to scene objects ("object:<id>") and components ("component:<id>/<Type>").
template <class T>
struct FieldCodec<Ref<T>> {
    static constexpr bool kHasReferences = true;
    // Null empties the reference, while a failed read leaves it unchanged. The raw index and
    // generation are stored as resolved by the context, without taking a live handle.
    static void Load(const Json& v, Ref<T>& out, LoadContext& ctx) {
        uint32_t index = 0, generation = 0;
        if (v.is_null()) {
            out.Reset();
            return;
        }
        if constexpr (std::is_same_v<T, SceneObject>) {
            if (codec::ReadObjectRef(v, index, generation, ctx)) out = Ref<T>::FromRaw(index, generation);
        } else {
            const Component* proto = codec::ReadComponentRef(v, index, generation, ctx);
            if (!proto) return;
            // The target's class is checked here, while the JSON path is still known for the
            // message. The cast also accepts classes derived from T, so a reference to a base
            // class can name any of its subclasses.
            if (!dynamic_cast<const T*>(proto)) {
                ctx.Error("the component " + v.get<std::string>() + " is not a " +
                          ClassOf<T>().name);
                return;
            }
            out = Ref<T>::FromRaw(index, generation);
        }
    }
    static Json Dump(const Ref<T>& r) {
        if constexpr (std::is_same_v<T, SceneObject>) return codec::DumpObjectRef(r.Get());
        else return codec::DumpComponentRef(r.Get());
    }
    static void Remap(Ref<T>& r, const RemapContext& ctx) {
        // Live handles have generations below HandleTable::kFirstReservedGeneration, so references
        // that already point into a scene, or are empty, are left alone. This also makes a second
        // pass over a remapped reference harmless.
        if (!proto_ref::IsProto(r.RawGeneration())) return;
        if constexpr (std::is_same_v<T, SceneObject>) {
            r = Ref<T>(codec::RemapObject(r.RawIndex(), r.RawGeneration(), ctx));
        } else {
            // A null result from RemapComponent stays null through dynamic_cast, and so does a
            // component that is not a T.
            r = Ref<T>(dynamic_cast<T*>(codec::RemapComponent(r.RawIndex(), r.RawGeneration(), ctx)));
        }
    }
};

template <>
struct FieldCodec<TemplateRef> {
    // False although it points at level data: this flag concerns scene objects and components,
    // which differ per instance, while a template pointer stays the same in each instance.
    // VisitLevelRefs is the way to find it.
    static constexpr bool kHasReferences = false;
    static void Load(const Json& v, TemplateRef& out, LoadContext& ctx);
    static Json Dump(const TemplateRef& r) { return codec::DumpTemplateRef(r.tmpl); }
    static void VisitLevelRefs(const TemplateRef& r, LevelRefVisitor& visitor) {
        if (r.tmpl) visitor.Template(*r.tmpl);
    }
};

template <>
struct FieldCodec<SpriteRef> {
    static constexpr bool kHasReferences = false;
    static void Load(const Json& v, SpriteRef& out, LoadContext& ctx);
    static Json Dump(const SpriteRef& r) { return r ? Json("sprite:" + r.sprite->name) : Json(nullptr); }
};

// R must derive from Record and supply kPrefix, the word before the colon. With a prefix "wave", a
// record with id "w1" is read and dumped as "wave:w1".
template <class R>
struct FieldCodec<RecordRef<R>> {
    static constexpr bool kHasReferences = false;
    static void Load(const Json& v, RecordRef<R>& out, LoadContext& ctx) {
        // Handled before ReadNamedRef, which leaves null to its callers.
        if (v.is_null()) {
            out.record = nullptr;
            return;
        }
        std::string id;
        if (!codec::ReadNamedRef(v, R::kPrefix, id, ctx)) return;
        const Record* found = ctx.ResolveRecord(R::kPrefix, id);
        if (!found) {
            ctx.Error(std::string("no ") + R::kPrefix + " named \"" + id + "\" in this level");
            return;
        }
        // static_cast checks nothing at run time. It relies on the lookup under R::kPrefix
        // yielding records of class R, so two unrelated record classes must not share a prefix.
        out.record = static_cast<const R*>(found);
    }
    static Json Dump(const RecordRef<R>& r) {
        return r ? Json(std::string(R::kPrefix) + ":" + r.record->recordId) : Json(nullptr);
    }
    static void VisitLevelRefs(const RecordRef<R>& r, LevelRefVisitor& visitor) {
        if (r.record) visitor.RecordOf(*r.record, ClassOf<R>());
    }
};

// Records held by value: a JSON object of their registered fields. Their fields may hold
// object references, so an instance remaps them like the component's own.
template <class R>
struct FieldCodec<R, std::enable_if_t<std::is_base_of_v<Record, R>>> {
    // Set for each record class without looking at its fields, so a vector of records is walked on
    // Remap even if none of them holds a reference.
    static constexpr bool kHasReferences = true;
    static void Remap(R& r, const RemapContext& ctx) { codec::RemapRecordFields(ClassOf<R>(), &r, ctx); }
    static void Load(const Json& v, R& out, LoadContext& ctx) {
        // Reading starts from a fresh R, so fields missing from the JSON get the class defaults
        // and not what `out` held before. The result is moved over even if some fields reported
        // errors.
        R value{};
        codec::LoadRecordFields(ClassOf<R>(), &value, v, ctx);
        out = std::move(value);
    }
    static Json Dump(const R& r) { return codec::DumpRecordFields(ClassOf<R>(), &r); }
    static void VisitLevelRefs(const R& r, LevelRefVisitor& visitor) {
        codec::VisitRecordLevelRefs(ClassOf<R>(), &r, visitor);
    }
};

// Operation arguments.
template <class T, class Enable>
struct OperationArgCodec {
    // Depends on T for the same reason as in FieldCodec: it fires when an operation with an
    // unsupported parameter type is instantiated.
    static_assert(sizeof(T) == 0, "no OperationArgCodec for this parameter type");
};

namespace codec {
bool ArgToInt(const OperationArg& a, int& out, std::string& error);
bool ArgToFloat(const OperationArg& a, float& out, std::string& error);
}  // namespace codec

template <>
struct OperationArgCodec<int> {
    static constexpr const char* kName = "int";
    static bool From(const OperationArg& a, int& out, std::string& error) { return codec::ArgToInt(a, out, error); }
};
template <>
struct OperationArgCodec<float> {
    static constexpr const char* kName = "float";
    static bool From(const OperationArg& a, float& out, std::string& error) {
        return codec::ArgToFloat(a, out, error);
    }
};
template <>
struct OperationArgCodec<bool> {
    static constexpr const char* kName = "bool";
    // From returns true with `out` set, or false with `error` holding a phrase that starts with
    // "expects", for the caller to put in context. No conversion takes place here: an int argument
    // is refused.
    static bool From(const OperationArg& a, bool& out, std::string& error) {
        if (const bool* b = std::get_if<bool>(&a)) {
            out = *b;
            return true;
        }
        error = "expects true or false";
        return false;
    }
};
template <>
struct OperationArgCodec<std::string> {
    static constexpr const char* kName = "string";
    static bool From(const OperationArg& a, std::string& out, std::string& error) {
        if (const auto* s = std::get_if<std::string>(&a)) {
            out = *s;
            return true;
        }
        error = "expects a string";
        return false;
    }
};
template <class T>
struct OperationArgCodec<Ref<T>> {
    static constexpr const char* kName = "reference";
    static bool From(const OperationArg& a, Ref<T>& out, std::string& error) {
        // An argument without a value means no target, which is valid and gives an empty
        // reference.
        if (std::holds_alternative<std::monostate>(a)) {
            out.Reset();
            return true;
        }
        if constexpr (std::is_same_v<T, SceneObject>) {
            if (const auto* r = std::get_if<Ref<SceneObject>>(&a)) {
                out = *r;
                return true;
            }
        } else {
            if (const auto* r = std::get_if<Ref<Component>>(&a)) {
                // Component arguments arrive as Ref<Component> whatever their class, so they are
                // narrowed to T here.
                out = r->template As<T>();
                // An empty result is an error only if the argument itself was not empty: an empty
                // reference passes through as empty, while a component of another class is
                // refused. In that case `out` has already been overwritten.
                if (out || !*r) return true;
                error = std::string("expects a ") + ClassOf<T>().name;
                return false;
            }
        }
        // Also reached when a component reference is given for a SceneObject parameter, or the
        // other way round; neither is converted to the other.
        error = "expects a reference";
        return false;
    }
};

}  // namespace gb
