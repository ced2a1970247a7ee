#pragma once
// References from fields to level-data things that outlive every scene: templates, sprites and
// records. They point into the loaded level data, which the engine keeps for the whole run.
#include <filesystem>
#include <string>

namespace gb {

class ClassInfo;
class ObjectTemplate;
struct Record;

struct SpriteAsset {
    std::string name;
    std::filesystem::path file;
};

// Base of level-data record types (catalogue entries, presets, ...): carries the record's id.
// The level data owns its records through this base, so it is deleted through it.
struct Record {
    std::string recordId;

    Record() = default;
    Record(const Record&) = default;
    Record(Record&&) = default;
    Record& operator=(const Record&) = default;
    Record& operator=(Record&&) = default;
    virtual ~Record() = default;
};

// Record types name their section and reference prefix: `static constexpr const char* kSection
// = "items"; static constexpr const char* kPrefix = "item";`.
template <class R>
struct RecordRef {
    const R* record = nullptr;
    explicit operator bool() const { return record != nullptr; }
    const R* operator->() const { return record; }
    const R& operator*() const { return *record; }
    friend bool operator==(const RecordRef&, const RecordRef&) = default;
};

// Receives the templates and records that a field names (see FieldInfo::visitLevelRefs): the
// level checks follow these to find templates that instantiate themselves.
class LevelRefVisitor {
public:
    virtual ~LevelRefVisitor() = default;
    virtual void Template(const ObjectTemplate& tmpl) = 0;
    virtual void RecordOf(const Record& record, const ClassInfo& cls) = 0;
};

struct TemplateRef {
    const ObjectTemplate* tmpl = nullptr;
    explicit operator bool() const { return tmpl != nullptr; }
    const ObjectTemplate& operator*() const { return *tmpl; }
    friend bool operator==(const TemplateRef&, const TemplateRef&) = default;
};

struct SpriteRef {
    const SpriteAsset* sprite = nullptr;
    explicit operator bool() const { return sprite != nullptr; }
    const SpriteAsset* operator->() const { return sprite; }
    friend bool operator==(const SpriteRef&, const SpriteRef&) = default;
};

}  // namespace gb
