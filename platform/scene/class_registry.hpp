#pragma once
// One registration per component class (and per level-data record type) serves level-data
// loading, template copying, state dumps, delayed calls by name and the UI's control bindings.
//
//   GB_REGISTER_COMPONENT(Spinner) {
//       cls.Field("c_Speed", &Spinner::c_Speed);                      // configured
//       cls.Field("m_Angle", &Spinner::m_Angle, FieldRole::Runtime);  // dumped only
//       cls.Operation("Reverse", &Spinner::Reverse);
//       cls.Requires<PhysicsBody>();                                  // needed on the same object
//       cls.Validate([](const Spinner& s, LevelCheck& check) { ... }); // level-data checks
//   }
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/scene/json.hpp"
#include "platform/scene/level_refs.hpp"
#include "platform/scene/component.hpp"

namespace gb {

class LoadContext;
class RemapContext;
class LevelCheck;

// How a field type is read from level data, dumped, and remapped in instances (field_codec.hpp).
template <class T, class Enable = void>
struct FieldCodec;
// Field types that name templates or records: their codec has VisitLevelRefs.
template <class F>
concept NamesLevelData = requires(const F& value, LevelRefVisitor& visitor) {
    FieldCodec<F>::VisitLevelRefs(value, visitor);
};
// How a value handed to a named operation becomes its parameter.
template <class T, class Enable = void>
struct OperationArgCodec;

enum class FieldRole { Configured, Runtime };

// Field operations work on a pointer to the registered class itself (see ClassInfo::Self).
struct FieldInfo {
    std::string name;
    FieldRole role = FieldRole::Configured;
    std::function<void(void* self, const Json& value, LoadContext& ctx)> load;
    std::function<Json(const void* self)> dump;
    std::function<void(void* dst, const void* src)> copy;
    std::function<void(void* self, const RemapContext& ctx)> remap;  // empty when it holds no references
    // Hands every template and record the field names to the visitor; empty when it names none.
    std::function<void(const void* self, LevelRefVisitor& visitor)> visitLevelRefs;
};

// A component that a class needs on its own object: level data that places the class without
// one is refused.
struct RequiredComponent {
    std::type_index type;
    bool (*isOne)(const Component& candidate);
};

// A value handed to a named operation by a control binding or a delayed call.
using OperationArg = std::variant<std::monostate, bool, double, std::string, Ref<SceneObject>, Ref<Component>>;

struct OperationInfo {
    std::string name;
    size_t arity = 0;
    std::string parameterType;  // for messages: "", "int", "float", "bool", "string", "object", ...
    // False with `error` set when the arguments do not fit the parameter.
    std::function<bool(void* self, std::span<const OperationArg> args, std::string& error)> invoke;
};

// The class keys (type key, hook mask) come first, from ClassKeys.
class ClassInfo : public ClassKeys {
public:
    std::string name;
    std::type_index type = typeid(void);
    std::size_t size = 0;  // of a component
    bool isComponent = true;
    std::function<std::unique_ptr<Component>()> create;  // components only
    void* (*self)(Component*) = nullptr;                  // components only
    // Record types listed in a section of the level data ("items": {...}, named "item:<id>").
    std::function<std::unique_ptr<Record>()> createRecord;
    std::string recordSection, recordPrefix;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    std::vector<RequiredComponent> required;
    // Checks of a loaded instance (a prototype component or a record) against the rest of the
    // level: errors for data the class cannot run, warnings for data that is almost surely a
    // mistake. The loader calls it once per instance after every field is read.
    std::function<void(const void* self, LevelCheck& check)> validate;

    const FieldInfo* FindField(std::string_view fieldName) const;
    const OperationInfo* FindOperation(std::string_view operationName) const;
    // Copies every configured field from one instance to another of this class.
    void CopyConfigured(void* dst, const void* src) const;
};

class ClassRegistry {
public:
    static ClassRegistry& Instance();

    const ClassInfo* Find(std::string_view name) const;
    const ClassInfo* Find(std::type_index type) const;
    std::vector<const ClassInfo*> All() const;  // sorted by name
    // The record type listed under a level-data section, or null.
    const ClassInfo* FindRecordSection(std::string_view section) const;

    ClassInfo& Add(std::unique_ptr<ClassInfo> info);

private:
    // Looked up by a view of the name (a level names a class for every component it holds),
    // without a copy of it.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    std::vector<std::unique_ptr<ClassInfo>> m_classes;
    std::unordered_map<std::string, ClassInfo*, NameHash, std::equal_to<>> m_byName;
    std::unordered_map<std::type_index, ClassInfo*> m_byType;
};

template <class T>
class ClassBuilder;

// The class of a component type: the registered one, or a nameless stand-in (its C++ name, no
// fields) for components that code creates without registering them.
template <class T>
const ClassInfo& ClassOf();

}  // namespace gb

#include "platform/scene/field_codec.hpp"

namespace gb {

template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : m_info(info) {}

    template <class F>
    ClassBuilder& Field(const char* name, F T::*member, FieldRole role = FieldRole::Configured) {
        FieldInfo f;
        f.name = name;
        f.role = role;
        f.load = [member](void* self, const Json& value, LoadContext& ctx) {
            FieldCodec<F>::Load(value, static_cast<T*>(self)->*member, ctx);
        };
        f.dump = [member](const void* self) { return FieldCodec<F>::Dump(static_cast<const T*>(self)->*member); };
        f.copy = [member](void* dst, const void* src) {
            static_cast<T*>(dst)->*member = static_cast<const T*>(src)->*member;
        };
        if constexpr (FieldCodec<F>::kHasReferences) {
            f.remap = [member](void* self, const RemapContext& ctx) {
                FieldCodec<F>::Remap(static_cast<T*>(self)->*member, ctx);
            };
        }
        if constexpr (NamesLevelData<F>) {
            f.visitLevelRefs = [member](const void* self, LevelRefVisitor& visitor) {
                FieldCodec<F>::VisitLevelRefs(static_cast<const T*>(self)->*member, visitor);
            };
        }
        m_info.fields.push_back(std::move(f));
        return *this;
    }

    // The class needs a C on its own object.
    template <class C>
    ClassBuilder& Requires() {
        m_info.required.push_back(
            {typeid(C), [](const Component& candidate) { return dynamic_cast<const C*>(&candidate) != nullptr; }});
        return *this;
    }

    ClassBuilder& Validate(void (*check)(const T& self, LevelCheck& check)) {
        m_info.validate = [check](const void* self, LevelCheck& ctx) { check(*static_cast<const T*>(self), ctx); };
        return *this;
    }

    ClassBuilder& Operation(const char* name, void (T::*fn)()) {
        OperationInfo op;
        op.name = name;
        op.invoke = [fn](void* self, std::span<const OperationArg> args, std::string& error) {
            if (!args.empty()) {
                error = "takes no arguments";
                return false;
            }
            (static_cast<T*>(self)->*fn)();
            return true;
        };
        m_info.operations.push_back(std::move(op));
        return *this;
    }

    template <class A>
    ClassBuilder& Operation(const char* name, void (T::*fn)(A)) {
        using Arg = std::remove_cvref_t<A>;
        OperationInfo op;
        op.name = name;
        op.arity = 1;
        op.parameterType = OperationArgCodec<Arg>::kName;
        op.invoke = [fn](void* self, std::span<const OperationArg> args, std::string& error) {
            if (args.size() != 1) {
                error = std::string("takes one ") + OperationArgCodec<Arg>::kName + " argument";
                return false;
            }
            Arg value{};
            if (!OperationArgCodec<Arg>::From(args[0], value, error)) return false;
            (static_cast<T*>(self)->*fn)(value);
            return true;
        };
        m_info.operations.push_back(std::move(op));
        return *this;
    }

private:
    ClassInfo& m_info;
};

namespace detail {
std::string ReadableTypeName(const std::type_info& type);

template <class T>
std::unique_ptr<ClassInfo> NewClassInfo(std::string name) {
    auto info = std::make_unique<ClassInfo>();
    info->name = std::move(name);
    info->type = typeid(T);
    info->typeKey = &kTypeKey<T>;
    if constexpr (std::is_base_of_v<Component, T>) {
        info->size = sizeof(T);
        info->hookMask = HookMaskOf<T>();
        const ClassInfo* self = info.get();
        info->create = [self] {
            auto c = std::unique_ptr<Component>(std::make_unique<T>());
            BindClass(*c, *self);
            return c;
        };
        info->self = [](Component* c) -> void* { return static_cast<T*>(c); };
    } else {
        info->isComponent = false;
        if constexpr (requires { T::kSection; T::kPrefix; }) {
            info->recordSection = T::kSection;
            info->recordPrefix = T::kPrefix;
            info->createRecord = [] { return std::unique_ptr<Record>(std::make_unique<T>()); };
        }
    }
    return info;
}

template <class T>
bool RegisterClass(const char* name, void (*describe)(ClassBuilder<T>&)) {
    auto info = NewClassInfo<T>(name);
    ClassBuilder<T> builder(*info);
    describe(builder);
    ClassRegistry::Instance().Add(std::move(info));
    return true;
}
}  // namespace detail

template <class T>
const ClassInfo& ClassOf() {
    static const ClassInfo* cached = [] {
        auto& registry = ClassRegistry::Instance();
        if (const ClassInfo* found = registry.Find(std::type_index(typeid(T)))) return found;
        return static_cast<const ClassInfo*>(
            &registry.Add(detail::NewClassInfo<T>(detail::ReadableTypeName(typeid(T)))));
    }();
    return *cached;
}

}  // namespace gb

#define GB_REGISTER_CLASS_IMPL(T, NAME)                                                         \
    static void GbDescribe_##NAME(::gb::ClassBuilder<T>& cls);                                  \
    [[maybe_unused]] static const bool gbRegistered_##NAME = ::gb::detail::RegisterClass<T>(#T, \
                                                                                             &GbDescribe_##NAME); \
    static void GbDescribe_##NAME([[maybe_unused]] ::gb::ClassBuilder<T>& cls)

// Registers a component class under its C++ name; the braces that follow describe it.
#define GB_REGISTER_COMPONENT(T) GB_REGISTER_CLASS_IMPL(T, T)
// Registers a plain record type (held by value in fields, or listed in level data).
#define GB_REGISTER_RECORD(T) GB_REGISTER_CLASS_IMPL(T, T)
