/*
 * Tracks the current JSON position as one growing string and turns complaints into error lines
 * that carry it. The default resolvers yield nothing, so a context that accepts references has to
 * override them. The remapping half runs later, at instantiation, and shares no state with the
 * loading half: the generation word picks the table, the index word the entry.
 */
#include "platform/scene/load_context.hpp"

#include <charconv>

#include "platform/scene/scene_object.hpp"

namespace gb {

void LoadContext::PushKey(std::string_view key) {
    // The length is saved before appending, so Pop can cut off the dot and key together.
    m_pathEnds.push_back(m_path.size());
    m_path += '.';
    m_path += key;
}

void LoadContext::PushIndex(size_t index) {
    m_pathEnds.push_back(m_path.size());
    // The largest 64-bit index has 20 digits, so the conversion cannot run out of room.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
    m_path += '[';
    m_path.append(digits, end);
    m_path += ']';
}

std::string LoadContext::Path() const { return "$" + m_path; }

void LoadContext::Error(std::string_view what) { ErrorAt(Path(), what); }

void LoadContext::ErrorAt(std::string_view path, std::string_view what) {
    // The 101st error adds this notice in its place; the size then exceeds the limit and later
    // errors are dropped.
    if (m_errors.size() == kMaxErrors) m_errors.push_back(m_file + ": too many errors, stopped reporting");
    if (m_errors.size() > kMaxErrors) return;
    m_errors.push_back(m_file + ": " + std::string(path) + ": " + std::string(what));
}

bool LoadContext::ResolveObject(std::string_view id, uint32_t&, uint32_t&) {
    Error("object references (\"object:" + std::string(id) + "\") are not allowed here");
    return false;
}

const Component* LoadContext::ResolveComponent(std::string_view id, std::string_view, uint32_t&, uint32_t&) {
    Error("component references (\"component:" + std::string(id) + "\") are not allowed here");
    return nullptr;
}

// Unlike the two above, these return null without recording an error.
const ObjectTemplate* LoadContext::ResolveTemplate(std::string_view) { return nullptr; }
const SpriteAsset* LoadContext::ResolveSprite(std::string_view) { return nullptr; }
const Record* LoadContext::ResolveRecord(std::string_view, std::string_view) { return nullptr; }

SceneObject* RemapContext::Object(uint32_t index, uint32_t generation) const {
    const uint32_t object = proto_ref::ObjectOf(index);
    if (generation == proto_ref::kLocal) return object < m_local.size() ? m_local[object] : nullptr;
    if (generation == proto_ref::kScene) return object < m_scene.objects.size() ? m_scene.objects[object].Get() : nullptr;
    return nullptr;
}

Component* RemapContext::ComponentAt(uint32_t index, uint32_t generation) const {
    const uint32_t object = proto_ref::ObjectOf(index);
    const uint32_t ordinal = proto_ref::ComponentOf(index);
    if (ordinal == 0) return nullptr;
    if (generation == proto_ref::kScene) {
        if (object >= m_scene.firstComponent.size()) return nullptr;
        // With firstComponent {0, 2, 5}, object 1 and ordinal 3 give entry 4, below the end 5;
        // ordinal 4 would reach object 2's first component and gives null.
        const size_t at = m_scene.firstComponent[object] + ordinal - 1;
        const size_t end = object + 1 < m_scene.firstComponent.size() ? m_scene.firstComponent[object + 1]
                                                                        : m_scene.components.size();
        return at < end ? m_scene.components[at].Get() : nullptr;
    }
    SceneObject* o = Object(index, generation);
    // Ordinals start at one, so one equal to the size is still valid.
    if (!o || ordinal > o->Components().size()) return nullptr;
    return o->Components()[ordinal - 1].get();
}

}  // namespace gb
