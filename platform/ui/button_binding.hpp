#pragma once
// ButtonBinding: one entry of a button's onClick list, a call of a named public operation of a
// component with fixed arguments. In level data:
//   { "target": "component:<id>/<Type>", "call": "<Operation>", "args": [ ... ] }
// The operation is looked up once, when the level is read, and checked there: it must exist on
// the target's class and take as many arguments as given, of fitting kinds.
#include <span>
#include <string>
#include <vector>

#include "platform/scene/field_codec.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

struct ButtonBinding {
    Ref<Component> target;
    std::string call;
    std::vector<OperationArg> args;
    const OperationInfo* operation = nullptr;  // of the target's class, found at load

    // A binding made in code; the operation is looked up on the target's class now.
    static ButtonBinding To(Component& target, std::string call, std::vector<OperationArg> args = {});

    // Calls the operation on the target. False, with `error` set, when the target is gone, the
    // operation was never found or the arguments do not fit.
    bool Invoke(std::string& error) const;
};

template <>
struct FieldCodec<ButtonBinding> {
    static constexpr bool kHasReferences = true;
    static void Load(const Json& v, ButtonBinding& out, LoadContext& ctx);
    static Json Dump(const ButtonBinding& binding);
    static void Remap(ButtonBinding& binding, const RemapContext& ctx);
};

}  // namespace gb
