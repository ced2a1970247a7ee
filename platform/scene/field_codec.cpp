/*
 * Converts field values to and from their level-data JSON form. Loading checks the shape and range
 * of a value, reports what is wrong through the LoadContext and signals failure by its return
 * value, so that the loaders at the end of the file can leave their field as it was. Those loaders
 * are built on the number and reference readers above them. Record functions walk a class's field
 * table and hand each value to that field's own function. Operation arguments are checked in the
 * same spirit, but report through an error string.
 */
#include "platform/scene/field_codec.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/scene/object_template.hpp"
#include "platform/scene/scene_object.hpp"

namespace gb::codec {

namespace {
// Whether a number rounds to a finite float: up to FLT_MAX and half a step beyond it, where
// a float printed with the fewest digits that read back (3.4028235e+38) may lie.
bool FitsFloat(double d) { return std::fabs(d) < 0x1.ffffffp127; }
}  // namespace

// Keeps error messages short: containers give only their kind, arrays also their size, and long
// strings are cut. Lengths here are in bytes, not characters.
std::string Describe(const Json& value) {
    if (value.is_string()) {
        auto s = value.get<std::string>();
        if (s.size() > 40) {
            // Cut at the start of a character: half of one is not text, and will not print.
            size_t cut = 40;
            while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
            // With a three-byte character at bytes 39 to 41, byte 40 is a continuation byte, so
            // the cut moves back to 39 and the whole character goes.
            s = s.substr(0, cut) + "...";
        }
        return Json(s).dump();
    }
    if (value.is_number() || value.is_boolean() || value.is_null()) return value.dump();
    if (value.is_array()) return "an array of " + std::to_string(value.size());
    return "an object";
}

// Finds the fewest significant digits, from six up, that read back as the same float; nine are
// enough for every finite one. 0.1f thus becomes 0.1 and not 0.10000000149011612, the exact value
// a plain widening to double would give. JSON has no infinity or NaN, so those become null.
Json FloatJson(float value) {
    if (!std::isfinite(value)) return nullptr;
    char buf[32];
    for (int precision = 6; precision <= 9; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(value));
        if (std::strtof(buf, nullptr) == value) break;
    }
    return std::strtod(buf, nullptr);
}

bool ReadFloat(const Json& value, float& out, LoadContext& ctx) {
    if (!value.is_number()) {
        ctx.Error("expected a number, got " + Describe(value));
        return false;
    }
    const double d = value.get<double>();
    // Must come before the cast, because converting a double beyond float's range is undefined.
    // 1e39 is refused, while 3.4028235e+38, a little above FLT_MAX, rounds down to it.
    if (!FitsFloat(d)) {
        ctx.Error(value.dump() + " is out of range for a float");
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

// On failure some elements of `out` may already be written, so callers must drop the whole array
// when this returns false. A null `what` gives a general description built from the count.
bool ReadFloats(const Json& value, float* out, size_t count, LoadContext& ctx, const char* what) {
    if (!value.is_array() || value.size() != count) {
        ctx.Error("expected " + std::string(what ? what : "an array of " + std::to_string(count) + " numbers") +
                  ", got " + Describe(value));
        return false;
    }
    bool ok = true;
    for (size_t i = 0; i < count; ++i) {
        PathScope at(ctx, i);
        // The read stands left of && so that it runs even after an earlier failure: one load then
        // reports every bad element instead of the first alone.
        ok = ReadFloat(value[i], out[i], ctx) && ok;
    }
    return ok;
}

// Takes any number with an integral value, however it is stored: 3.0 reads as 3, 3.5 is an error.
// `out` is written only on success.
bool ReadInt(const Json& value, int64_t min, int64_t max, int64_t& out, LoadContext& ctx) {
    int64_t v = 0;
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        v = value.get<int64_t>();
    } else if (value.is_number_unsigned()) {
        const uint64_t u = value.get<uint64_t>();
        // Compared while still unsigned: a value above the int64_t maximum would turn negative in
        // the cast below and could slip past the upper limit.
        if (u > static_cast<uint64_t>(max)) {
            ctx.Error(value.dump() + " is out of range (" + std::to_string(min) + " to " + std::to_string(max) + ")");
            return false;
        }
        v = static_cast<int64_t>(u);
    } else if (value.is_number_float()) {
        const double d = value.get<double>();
        // 9.0e18 lies just under 2^63, about 9.22e18, so the cast below stays defined. Infinity
        // equals its own floor and is caught by the second test.
        if (d != std::floor(d) || !(std::fabs(d) < 9.0e18)) {
            ctx.Error("expected an integer, got " + value.dump());
            return false;
        }
        v = static_cast<int64_t>(d);
    } else {
        ctx.Error("expected an integer, got " + Describe(value));
        return false;
    }
    if (v < min || v > max) {
        ctx.Error(std::to_string(v) + " is out of range (" + std::to_string(min) + " to " + std::to_string(max) + ")");
        return false;
    }
    out = v;
    return true;
}

Json DumpObjectRef(const SceneObject* object) {
    return object ? Json("object:" + std::to_string(object->Uid())) : Json(nullptr);
}

// Names the component by its object's id and its class name, as in "component:12/DebugTrace",
// which ReadComponentRef splits again at the slash.
Json DumpComponentRef(const Component* component) {
    if (!component) return nullptr;
    return "component:" + std::to_string(component->Object().Uid()) + "/" + component->Class().name;
}

Json DumpTemplateRef(const ObjectTemplate* tmpl) { return tmpl ? Json("template:" + tmpl->name) : Json(nullptr); }

namespace {
// How a reference with this prefix is written, for messages.
std::string RefForm(std::string_view prefix) {
    if (prefix == "component") return "\"component:<id>/<Type>\"";
    if (prefix == "object") return "\"object:<id>\"";
    return "\"" + std::string(prefix) + ":<name>\"";
}
}  // namespace

// Strips the prefix: "template:door" gives "door", and a bare "template:" is refused because the
// name is empty. `nullAllowed` only changes the wording of the error. A null still returns false
// here, so a caller that accepts null must handle it first, as the TemplateRef and SpriteRef
// loaders do.
bool ReadNamedRef(const Json& value, std::string_view prefix, std::string& name, LoadContext& ctx, bool nullAllowed) {
    const std::string want = std::string(prefix) + ":";
    if (value.is_null() && !nullAllowed) {
        ctx.Error("expected a reference " + RefForm(prefix) + "; null is not allowed here");
        return false;
    }
    if (!value.is_string() || value.get<std::string>().rfind(want, 0) != 0 || value.get<std::string>().size() == want.size()) {
        ctx.Error("expected a reference " + RefForm(prefix) + (nullAllowed ? " or null" : "") + ", got " +
                  Describe(value));
        return false;
    }
    name = value.get<std::string>().substr(want.size());
    return true;
}

bool ReadObjectRef(const Json& value, uint32_t& index, uint32_t& generation, LoadContext& ctx, bool nullAllowed) {
    std::string id;
    if (!ReadNamedRef(value, "object", id, ctx, nullAllowed)) return false;
    return ctx.ResolveObject(id, index, generation);
}

const Component* ReadComponentRef(const Json& value, uint32_t& index, uint32_t& generation, LoadContext& ctx,
                                  bool nullAllowed) {
    std::string rest;
    if (!ReadNamedRef(value, "component", rest, ctx, nullAllowed)) return nullptr;
    // Splits at the last slash, so an earlier one stays in the id. Both halves must be non-empty:
    // "/Type" and "12/" are errors.
    const auto slash = rest.rfind('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == rest.size()) {
        ctx.Error("expected " + RefForm("component") + ", got " + Describe(value));
        return nullptr;
    }
    return ctx.ResolveComponent(rest.substr(0, slash), rest.substr(slash + 1), index, generation);
}

SceneObject* RemapObject(uint32_t index, uint32_t generation, const RemapContext& ctx) {
    return ctx.Object(index, generation);
}

Component* RemapComponent(uint32_t index, uint32_t generation, const RemapContext& ctx) {
    return ctx.ComponentAt(index, generation);
}

// Writes every field whatever its role, runtime state included, while LoadRecordFields accepts
// configured fields only.
Json DumpRecordFields(const ClassInfo& cls, const void* self) {
    Json out = Json::object();
    for (const auto& f : cls.fields) out[f.name] = f.dump(self);
    return out;
}

// Goes through the keys present in the JSON, so a field that is not mentioned keeps its current
// value. A bad key is reported and the rest still load.
void LoadRecordFields(const ClassInfo& cls, void* self, const Json& value, LoadContext& ctx) {
    if (!value.is_object()) {
        ctx.Error("expected an object of " + cls.name + " fields, got " + Describe(value));
        return;
    }
    for (const auto& [key, fieldValue] : value.items()) {
        const FieldInfo* f = cls.FindField(key);
        PathScope at(ctx, key);
        if (!f) ctx.Error(cls.name + " has no field \"" + key + "\"");
        else if (f->role != FieldRole::Configured) ctx.Error("\"" + key + "\" is runtime state of " + cls.name + ", not configurable");
        else f->load(self, fieldValue, ctx);
    }
}

// Fields that have no visitor are skipped; RemapRecordFields does the same for those without a
// remap function.
void VisitRecordLevelRefs(const ClassInfo& cls, const void* self, LevelRefVisitor& visitor) {
    for (const auto& f : cls.fields)
        if (f.visitLevelRefs) f.visitLevelRefs(self, visitor);
}

void RemapRecordFields(const ClassInfo& cls, void* self, const RemapContext& ctx) {
    for (const auto& f : cls.fields)
        if (f.remap) f.remap(self, ctx);
}

// The range is checked before the cast, which would be undefined outside int. NaN fails too, as it
// never equals its own floor.
bool ArgToInt(const OperationArg& a, int& out, std::string& error) {
    const double* d = std::get_if<double>(&a);
    if (!d || *d != std::floor(*d) || *d < INT32_MIN || *d > INT32_MAX) {
        error = "expects a whole number";
        return false;
    }
    out = static_cast<int>(*d);
    return true;
}

bool ArgToFloat(const OperationArg& a, float& out, std::string& error) {
    const double* d = std::get_if<double>(&a);
    // FitsFloat is a less-than test, so NaN and infinity fail it as well as numbers that are too
    // large.
    if (!d || !FitsFloat(*d)) {
        error = "expects a number";
        return false;
    }
    out = static_cast<float>(*d);
    return true;
}

}  // namespace gb::codec

namespace gb {

// The element count picks the form: three are Euler angles, four a quaternion. Anything else goes
// to the four-number read, whose message names both forms.
void FieldCodec<Quat>::Load(const Json& v, Quat& out, LoadContext& ctx) {
    float f[4];
    if (v.is_array() && v.size() == 3) {
        if (codec::ReadFloats(v, f, 3, ctx, nullptr)) out = QuatFromEuler({f[0], f[1], f[2]});
        return;
    }
    if (!codec::ReadFloats(v, f, 4, ctx, "Euler angles [x, y, z] or a quaternion [x, y, z, w]")) return;
    // Only the direction counts. Scaled by its largest part first, its length neither overflows
    // (parts near the float limit) nor vanishes (tiny parts).
    float largest = 0;
    for (float x : f) largest = std::max(largest, std::fabs(x));
    // Only four zeros give this, and it has to be caught before the divisions below.
    if (largest == 0) {
        ctx.Error("a quaternion of length 0 is no rotation");
        return;
    }
    // The constructor takes w first while the data has it last. [0, 3, 0, 4] is divided by 4 to y
    // 0.75 and w 1, a length of 1.25, and normalizes to y 0.6 and w 0.8.
    out = glm::normalize(Quat{f[3] / largest, f[0] / largest, f[1] / largest, f[2] / largest});
}

// Four numbers, so that loading takes them as a quaternion and not as Euler angles.
Json FieldCodec<Quat>::Dump(const Quat& q) {
    return Json::array({codec::FloatJson(q.x), codec::FloatJson(q.y), codec::FloatJson(q.z), codec::FloatJson(q.w)});
}

// Alpha starts at 1 and keeps that value when only three components are given.
void FieldCodec<Rgba>::Load(const Json& v, Rgba& out, LoadContext& ctx) {
    float f[4] = {1, 1, 1, 1};
    const size_t n = v.is_array() && v.size() == 3 ? 3 : 4;
    if (!codec::ReadFloats(v, f, n, ctx, "a colour [r, g, b] or [r, g, b, a]")) return;
    for (size_t i = 0; i < n; ++i) {
        if (f[i] < 0 || f[i] > 1) {
            PathScope at(ctx, i);
            ctx.Error("colour components lie between 0 and 1, got " + v[i].dump());
            return;
        }
    }
    out = {f[0], f[1], f[2], f[3]};
}

Json FieldCodec<Rgba>::Dump(const Rgba& c) {
    return Json::array({codec::FloatJson(c.r), codec::FloatJson(c.g), codec::FloatJson(c.b), codec::FloatJson(c.a)});
}

// Element 13 is column 3, row 1, since 3 * 4 + 1 = 13. Dump walks columns first as well, so both
// agree on the order.
void FieldCodec<Mat4>::Load(const Json& v, Mat4& out, LoadContext& ctx) {
    float f[16];
    if (!codec::ReadFloats(v, f, 16, ctx, "16 numbers in column-major order")) return;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) out[c][r] = f[c * 4 + r];
}

Json FieldCodec<Mat4>::Dump(const Mat4& m) {
    Json a = Json::array();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) a.push_back(codec::FloatJson(m[c][r]));
    return a;
}

// Accepts a list of layer numbers or the mask itself: [0, 3] and 9 mean the same. A repeated layer
// changes nothing, and an empty list gives a mask with no layers.
void FieldCodec<LayerMask>::Load(const Json& v, LayerMask& out, LoadContext& ctx) {
    if (v.is_array()) {
        uint32_t bits = 0;
        for (size_t i = 0; i < v.size(); ++i) {
            PathScope at(ctx, i);
            int64_t layer = 0;
            if (!codec::ReadInt(v[i], 0, 31, layer, ctx)) return;
            bits |= 1u << layer;
        }
        // Stored only once the whole list has been read, so a bad layer leaves the old mask in
        // place.
        out.bits = bits;
        return;
    }
    int64_t bits = 0;
    // Read as 64 bits because the largest mask, 0xFFFFFFFF, does not fit a signed 32-bit integer.
    if (codec::ReadInt(v, 0, 0xFFFFFFFFll, bits, ctx)) out.bits = static_cast<uint32_t>(bits);
}

// Null clears the reference. A malformed one keeps the old value, while a well-formed name that is
// not found leaves null and reports an error.
void FieldCodec<TemplateRef>::Load(const Json& v, TemplateRef& out, LoadContext& ctx) {
    if (v.is_null()) {
        out.tmpl = nullptr;
        return;
    }
    std::string name;
    if (!codec::ReadNamedRef(v, "template", name, ctx)) return;
    out.tmpl = ctx.ResolveTemplate(name);
    if (!out.tmpl) ctx.Error("no template named \"" + name + "\" in this level");
}

void FieldCodec<SpriteRef>::Load(const Json& v, SpriteRef& out, LoadContext& ctx) {
    if (v.is_null()) {
        out.sprite = nullptr;
        return;
    }
    std::string name;
    if (!codec::ReadNamedRef(v, "sprite", name, ctx)) return;
    // Assigned before the check, so an unknown name replaces the earlier sprite with null.
    out.sprite = ctx.ResolveSprite(name);
    if (!out.sprite) ctx.Error("no sprite named \"" + name + "\" in this level");
}

}  // namespace gb
