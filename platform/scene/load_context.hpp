#pragma once
// What a field codec needs while it reads level data: where it is (file and JSON path, for
// messages), where to put errors, and how to resolve the references the data names.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/scene/ref.hpp"

namespace gb {

class Component;
class SceneObject;
class ObjectTemplate;
struct SpriteAsset;
struct Record;

class LoadContext {
public:
    explicit LoadContext(std::string file) : m_file(std::move(file)) {}
    virtual ~LoadContext() = default;

    const std::string& File() const { return m_file; }
    void PushKey(std::string_view key);
    void PushIndex(size_t index);
    void Pop() {
        m_path.resize(m_pathEnds.back());
        m_pathEnds.pop_back();
    }
    std::string Path() const;  // "$.objects[0].components[1].c_Speed"

    // Records "<file>: <path>: <what>". Loading goes on to find further errors.
    void Error(std::string_view what);
    // The same at a path given whole ("$.objects[2].position[0]"), for places found outside the
    // walk that keeps the current path.
    void ErrorAt(std::string_view path, std::string_view what);
    const std::vector<std::string>& Errors() const { return m_errors; }
    bool HasErrors() const { return !m_errors.empty(); }
    static constexpr size_t kMaxErrors = 100;

    // Resolvers. A plain context (data read outside a level) resolves nothing.
    // References to objects come back in the raw encoding that instances remap.
    virtual bool ResolveObject(std::string_view id, uint32_t& index, uint32_t& generation);
    virtual const Component* ResolveComponent(std::string_view id, std::string_view type, uint32_t& index,
                                              uint32_t& generation);
    virtual const ObjectTemplate* ResolveTemplate(std::string_view name);
    virtual const SpriteAsset* ResolveSprite(std::string_view name);
    virtual const Record* ResolveRecord(std::string_view prefix, std::string_view id);

private:
    std::string m_file;
    // The path below "$" as one text, and where it ended before each push: a level's thousands
    // of fields push and pop without making a string each.
    std::string m_path;
    std::vector<size_t> m_pathEnds;
    std::vector<std::string> m_errors;
};

class PathScope {
public:
    PathScope(LoadContext& ctx, std::string_view key) : m_ctx(ctx) { ctx.PushKey(key); }
    PathScope(LoadContext& ctx, size_t index) : m_ctx(ctx) { ctx.PushIndex(index); }
    ~PathScope() { m_ctx.Pop(); }
    PathScope(const PathScope&) = delete;
    PathScope& operator=(const PathScope&) = delete;

private:
    LoadContext& m_ctx;
};

// Raw encodings of references inside prototypes. The index holds the prototype object's index in
// its low 20 bits and, for a component reference, the component's position on that object plus
// one above them.
namespace proto_ref {
inline constexpr uint32_t kLocal = HandleTable::kFirstReservedGeneration + 1;  // same template
inline constexpr uint32_t kScene = HandleTable::kFirstReservedGeneration + 2;  // a scene object
inline constexpr uint32_t kObjectBits = 20;
inline constexpr uint32_t kMaxObjects = 1u << kObjectBits;
inline uint32_t Encode(uint32_t object, uint32_t componentOrdinalPlusOne = 0) {
    return object | (componentOrdinalPlusOne << kObjectBits);
}
inline uint32_t ObjectOf(uint32_t index) { return index & (kMaxObjects - 1); }
inline uint32_t ComponentOf(uint32_t index) { return index >> kObjectBits; }  // 0: the object itself
inline bool IsProto(uint32_t generation) { return generation == kLocal || generation == kScene; }
}  // namespace proto_ref

// Where prototype references land in an instance.
// The scene's own level-data objects and their components as they were built, so that a
// template's reference to a scene component still finds that very component after others on
// its object have gone.
struct SceneDataRefs {
    std::vector<Ref<SceneObject>> objects;
    std::vector<uint32_t> firstComponent;  // per object: its first entry in `components`
    std::vector<Ref<Component>> components;
};

class RemapContext {
public:
    RemapContext(std::span<SceneObject* const> local, const SceneDataRefs& scene) : m_local(local), m_scene(scene) {}
    // The instance object a raw prototype reference names, or null.
    SceneObject* Object(uint32_t index, uint32_t generation) const;
    // The component a raw prototype reference names, or null.
    Component* ComponentAt(uint32_t index, uint32_t generation) const;

private:
    std::span<SceneObject* const> m_local;
    const SceneDataRefs& m_scene;
};

}  // namespace gb
