/*
 * Turns JSON bindings into checked calls on components, and back again. Load resolves the target
 * first, then looks the operation up on that target's class, then reads the arguments against the
 * operation's parameter kind; each step needs the result of the one before. Invoke later uses the
 * stored operation pointer, with no lookup by name. Dump writes the name and not the pointer, so a
 * reload has to find the operation again, and Remap touches only the references.
 */
#include "platform/ui/button_binding.hpp"

#include <cmath>

#include "platform/scene/scene_object.hpp"

namespace gb {

namespace {

std::string Arguments(size_t n) { return n == 1 ? "1 argument" : std::to_string(n) + " arguments"; }

// Reads one argument: a number, a boolean, null, a reference string or any other string.
bool ReadArg(const Json& v, OperationArg& out, LoadContext& ctx) {
    // The prefix decides how a string is read: "object:" and "component:" introduce references, so
    // a plain text argument cannot begin with either. A malformed reference fails instead of
    // falling back to text.
    uint32_t index = 0, generation = 0;
    if (v.is_null()) out = std::monostate{};
    else if (v.is_boolean()) out = v.get<bool>();
    else if (v.is_number()) out = v.get<double>();
    else if (!v.is_string()) {
        ctx.Error("an argument is a number, a string, true, false, null or a reference, got " + codec::Describe(v));
        return false;
    } else if (v.get<std::string>().rfind("object:", 0) == 0) {
        if (!codec::ReadObjectRef(v, index, generation, ctx)) return false;
        out = Ref<SceneObject>::FromRaw(index, generation);
    } else if (v.get<std::string>().rfind("component:", 0) == 0) {
        if (!codec::ReadComponentRef(v, index, generation, ctx)) return false;
        out = Ref<Component>::FromRaw(index, generation);
    } else {
        out = v.get<std::string>();
    }
    return true;
}

// Whether an argument can become a parameter of the named kind (the kinds OperationArgCodec
// knows; a kind it does not know is left to the call).
bool Fits(const OperationArg& arg, const std::string& kind) {
    // Null when the argument holds no number, which is why the int case tests it before reading
    // the value.
    const double* number = std::get_if<double>(&arg);
    // JSON numbers are all held as double, so a whole value counts as an int: 3.0 fits, 2.5 does
    // not.
    if (kind == "int") return number && *number == std::floor(*number);
    if (kind == "float") return number != nullptr;
    if (kind == "bool") return std::holds_alternative<bool>(arg);
    if (kind == "string") return std::holds_alternative<std::string>(arg);
    // Null is accepted here as an empty reference; the other kinds listed above refuse it.
    if (kind == "reference")
        return std::holds_alternative<std::monostate>(arg) || std::holds_alternative<Ref<SceneObject>>(arg) ||
               std::holds_alternative<Ref<Component>>(arg);
    return true;
}

Json DumpArg(const OperationArg& arg) {
    if (const auto* b = std::get_if<bool>(&arg)) return *b;
    // JSON has no notation for infinity or NaN, so such a number is written as null.
    if (const auto* d = std::get_if<double>(&arg)) return std::isfinite(*d) ? Json(*d) : Json(nullptr);
    if (const auto* s = std::get_if<std::string>(&arg)) return *s;
    if (const auto* o = std::get_if<Ref<SceneObject>>(&arg)) return codec::DumpObjectRef(o->Get());
    if (const auto* c = std::get_if<Ref<Component>>(&arg)) return codec::DumpComponentRef(c->Get());
    return nullptr;
}

}  // namespace

ButtonBinding ButtonBinding::To(Component& target, std::string call, std::vector<OperationArg> args) {
    ButtonBinding b;
    b.target = target;
    // The lookup must come before the next line moves the name out of `call`. A name that is not
    // found leaves the pointer null, which Invoke reports.
    b.operation = target.Class().FindOperation(call);
    b.call = std::move(call);
    b.args = std::move(args);
    return b;
}

bool ButtonBinding::Invoke(std::string& error) const {
    // The target is resolved anew at each call, because it may have been destroyed since the
    // binding was made.
    Component* c = target.Get();
    if (!c) {
        error = "the target of " + call + " no longer exists";
        return false;
    }
    if (!operation) {
        error = c->Class().name + " has no operation \"" + call + "\"";
        return false;
    }
    // The operation supplies only the end of the message; the class and call name are put in front
    // of it here.
    std::string why;
    if (!operation->invoke(c->Class().self(c), args, why)) {
        error = c->Class().name + "." + call + " " + why;
        return false;
    }
    return true;
}

void FieldCodec<ButtonBinding>::Load(const Json& v, ButtonBinding& out, LoadContext& ctx) {
    // Target and call are required, args may be left out. `out` is assigned on the last line
    // alone, so a failed load leaves it as it was.
    if (!v.is_object() || !v.contains("target") || !v.contains("call")) {
        ctx.Error("expected a binding {\"target\": \"component:<id>/<Type>\", \"call\": \"<Operation>\", \"args\": [...]}, got " +
                  codec::Describe(v));
        return;
    }
    // An unknown key is reported but does not stop the load, so errors further on are reported
    // too.
    for (const auto& [key, value] : v.items()) {
        if (key == "target" || key == "call" || key == "args") continue;
        PathScope at(ctx, key);
        ctx.Error("a binding has \"target\", \"call\" and \"args\", not \"" + key + "\"");
    }
    ButtonBinding binding;
    const Component* proto = nullptr;
    {
        // The scope ends with its block, so that an error about the call is not placed under
        // "target".
        PathScope at(ctx, "target");
        uint32_t index = 0, generation = 0;
        proto = codec::ReadComponentRef(v["target"], index, generation, ctx, false);
        if (!proto) return;
        binding.target = Ref<Component>::FromRaw(index, generation);
    }
    {
        PathScope at(ctx, "call");
        if (!v["call"].is_string()) {
            ctx.Error("expected the name of an operation, got " + codec::Describe(v["call"]));
            return;
        }
        binding.call = v["call"].get<std::string>();
        binding.operation = proto->Class().FindOperation(binding.call);
        if (!binding.operation) {
            ctx.Error(proto->Class().name + " has no public operation \"" + binding.call + "\"");
            return;
        }
    }
    const OperationInfo& op = *binding.operation;
    const std::string name = proto->Class().name + "." + op.name;
    if (v.contains("args")) {
        PathScope at(ctx, "args");
        const Json& args = v["args"];
        if (!args.is_array()) {
            ctx.Error("expected an array of arguments, got " + codec::Describe(args));
            return;
        }
        // A bad argument does not end the loop: the rest are still checked, so one load reports
        // all of them.
        bool ok = true;
        for (size_t i = 0; i < args.size(); ++i) {
            PathScope item(ctx, i);
            OperationArg arg;
            if (!ReadArg(args[i], arg, ctx)) {
                ok = false;
                continue;
            }
            // Arguments beyond the arity have no parameter to fit and are left to the count check.
            // With arity 1 and args [1, 2], the second is read here and then refused below as
            // "takes 1 argument, got 2".
            if (i < op.arity && !Fits(arg, op.parameterType)) {
                ctx.Error(name + " takes " + (op.parameterType == "int" ? "an " : "a ") + op.parameterType + ", got " +
                          codec::Describe(args[i]));
                ok = false;
            }
            binding.args.push_back(std::move(arg));
        }
        // Must come before the count check: an unreadable argument was not stored, so the count
        // would be too low and give a second, misleading error.
        if (!ok) return;
    }
    // Left-out args count as zero, which is right just for an operation without parameters.
    if (binding.args.size() != op.arity) {
        ctx.Error(name + " takes " + Arguments(op.arity) + ", got " + std::to_string(binding.args.size()));
        return;
    }
    out = std::move(binding);
}

Json FieldCodec<ButtonBinding>::Dump(const ButtonBinding& binding) {
    Json args = Json::array();
    for (const OperationArg& a : binding.args) args.push_back(DumpArg(a));
    return Json{{"target", codec::DumpComponentRef(binding.target.Get())}, {"call", binding.call}, {"args", args}};
}

void FieldCodec<ButtonBinding>::Remap(ButtonBinding& binding, const RemapContext& ctx) {
    FieldCodec<Ref<Component>>::Remap(binding.target, ctx);
    // Arguments can hold references as well as the target; numbers, booleans, strings and null
    // need no remapping.
    for (OperationArg& a : binding.args) {
        if (auto* o = std::get_if<Ref<SceneObject>>(&a)) FieldCodec<Ref<SceneObject>>::Remap(*o, ctx);
        else if (auto* c = std::get_if<Ref<Component>>(&a)) FieldCodec<Ref<Component>>::Remap(*c, ctx);
    }
}

}  // namespace gb
