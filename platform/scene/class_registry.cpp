/*
 * Owns the registered ClassInfo objects and answers lookups by name, type or record section. Add
 * takes ownership of an entry and indexes it by name and by type. Lookups return pointers to those
 * same objects, or null when nothing matches; entries are not removed, so the pointers last as
 * long as the registry.
 */
#include "platform/scene/class_registry.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>

namespace gb {

const FieldInfo* ClassInfo::FindField(std::string_view fieldName) const {
    for (const auto& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

const OperationInfo* ClassInfo::FindOperation(std::string_view operationName) const {
    for (const auto& op : operations)
        if (op.name == operationName) return &op;
    return nullptr;
}

void ClassInfo::CopyConfigured(void* dst, const void* src) const {
    for (const auto& f : fields)
        if (f.role == FieldRole::Configured) f.copy(dst, src);
}

ClassRegistry& ClassRegistry::Instance() {
    // Built on first use, since registrations run from static initialisers in other source files,
    // whose order is not fixed.
    static ClassRegistry registry;
    return registry;
}

const ClassInfo* ClassRegistry::Find(std::string_view name) const {
    auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : it->second;
}

const ClassInfo* ClassRegistry::Find(std::type_index type) const {
    auto it = m_byType.find(type);
    return it == m_byType.end() ? nullptr : it->second;
}

std::vector<const ClassInfo*> ClassRegistry::All() const {
    std::vector<const ClassInfo*> all;
    for (const auto& c : m_classes) all.push_back(c.get());
    std::sort(all.begin(), all.end(), [](auto* a, auto* b) { return a->name < b->name; });
    return all;
}

const ClassInfo* ClassRegistry::FindRecordSection(std::string_view section) const {
    // Components and records without a section have no createRecord, so they are passed over.
    for (const auto& c : m_classes)
        if (c->createRecord && c->recordSection == section) return c.get();
    return nullptr;
}

ClassInfo& ClassRegistry::Add(std::unique_ptr<ClassInfo> info) {
    assert(!m_byName.count(info->name) && "a class is registered once");
    assert(!m_byType.count(info->type) && "a class is registered once");
    // Stays valid after the move below, which transfers the pointer and leaves the object in
    // place.
    ClassInfo& added = *info;
    m_byName[added.name] = &added;
    m_byType.emplace(added.type, &added);
    m_classes.push_back(std::move(info));
    return added;
}

namespace detail {
std::string ReadableTypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // Falls back to the mangled name on failure; the text is copied before its buffer is freed.
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}
}  // namespace detail

}  // namespace gb
