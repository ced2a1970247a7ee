// Reads level files: JSON in, prototypes out, every problem reported with the file, the JSON
// path and what is wrong. Two passes: the first makes every object, record and template shell
// (so references may point forward), the second reads the component and record fields.
#include <algorithm>
#include <array>
#include <set>
#include <sstream>

#include "platform/data/json_reader.hpp"
#include "platform/data/level_checks.hpp"
#include "platform/data/level_data.hpp"
#include "platform/data/regular_file.hpp"
#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene.hpp"

namespace gb {

// The map's transparent comparator lets a string_view be looked up without building a string. The
// result is null for an unknown name; otherwise it points at an object the LevelData owns, so it
// must not outlive the level.
const ObjectTemplate* LevelData::FindTemplate(std::string_view name) const {
    auto it = templates.find(name);
    return it == templates.end() ? nullptr : it->second.get();
}

const SpriteAsset* LevelData::FindSprite(std::string_view name) const {
    auto it = sprites.find(name);
    return it == sprites.end() ? nullptr : it->second.get();
}

// Looks up in two steps, and an unknown prefix gives null just as an unknown id does. Find<R>
// casts the result straight to R, so each prefix map must hold records of that one class;
// MakeRecords files them under the class's own recordPrefix.
const Record* LevelData::FindRecord(std::string_view prefix, std::string_view id) const {
    auto kind = records.find(prefix);
    if (kind == records.end()) return nullptr;
    auto it = kind->second.find(id);
    return it == kind->second.end() ? nullptr : it->second.get();
}

namespace {

// 64 << 20 is 67,108,864 bytes (64 MiB), the limit LoadLevelFile passes to the file read.
constexpr size_t kMaxFileBytes = 64u << 20;

// Where each object description and component of a tree sits in the JSON, for pass two.
struct TreeSource {
    // Not owned: it points at the level's sceneData or at a template held by unique_ptr, so its
    // address stays put when the template's pointer moves into the level.
    ObjectTemplate* tree = nullptr;
    // Runs in step with tree->objects: entry i describes object i. The pointers lead into the
    // parsed document, a local of Load, and are good only until Load returns.
    std::vector<const Json*> objectJson;
    std::vector<std::vector<std::string>> objectPaths;  // path segments of each object
    // Maps an id to the object's index in tree->objects. Each tree has its own map, so a template
    // may use an id the scene also uses.
    std::map<std::string, uint32_t, std::less<>> ids;
};

// Serves as both the reader and the LoadContext handed to the field codecs: while a field loads,
// the codec can come back through the Resolve methods to turn a name into a pointer or an encoded
// index. These lookups depend on the shells from pass one and on m_level.
class LevelLoader final : public LoadContext {
public:
    LevelLoader(std::string label, std::filesystem::path baseDir)
        : LoadContext(std::move(label)), m_baseDir(std::move(baseDir)) {}

    // Meant for one call per loader: success moves m_level out, after which the Resolve methods
    // have nothing to look in.
    LevelLoadResult Load(std::string_view text);

    bool ResolveObject(std::string_view id, uint32_t& index, uint32_t& generation) override;
    const Component* ResolveComponent(std::string_view id, std::string_view type, uint32_t& index,
                                      uint32_t& generation) override;
    const ObjectTemplate* ResolveTemplate(std::string_view name) override { return m_level->FindTemplate(name); }
    const SpriteAsset* ResolveSprite(std::string_view name) override { return m_level->FindSprite(name); }
    const Record* ResolveRecord(std::string_view prefix, std::string_view id) override {
        return m_level->FindRecord(prefix, id);
    }

private:
    void ReportTooDeep(std::string_view text);
    void ReportParseProblem(std::string_view text, const JsonProblem& problem);
    void ReadSprites(const Json& sprites);
    void MakeRecords(const std::string& section, const Json& list, const ClassInfo& cls);
    void ReadRecordFields();
    void MakeTree(const Json& description, TreeSource& source, int parent, bool multipleRoots);
    void MakeObject(const Json& description, TreeSource& source, int parent);
    void ReadComponentFields(TreeSource& source);
    void RunChecks(std::vector<std::string>& warnings);
    bool FindId(std::string_view id, const TreeSource*& where, uint32_t& object);
    void WithPath(const std::vector<std::string>& segments, const std::function<void()>& fn);

    std::filesystem::path m_baseDir;
    std::unique_ptr<LevelData> m_level = std::make_unique<LevelData>();
    std::vector<std::unique_ptr<TreeSource>> m_trees;  // [0] is the scene's own objects
    struct RecordSource {
        // Owned by the level's record map; the cls and json pointers beside it are borrowed too,
        // json from the document that Load holds.
        Record* record;
        const ClassInfo* cls;
        const Json* json;
        std::string section, id;
    };
    std::vector<RecordSource> m_recordSources;
    const TreeSource* m_current = nullptr;  // the tree whose fields are being read
    // Kept beside the LoadContext path because pass two needs the path again after pass one has
    // left the object; MakeObject stores a copy for each object.
    std::vector<std::string> m_segments;    // path of the object being made
};

// The registered component class a component description names, or null. Pass one makes a
// component for each description this accepts and pass two reads fields into them in the same
// order, so both must ask the same question.
const ClassInfo* ComponentClassOf(const Json& cj) {
    if (!cj.is_object()) return nullptr;
    const auto type = cj.find("type");
    if (type == cj.end() || !type->is_string()) return nullptr;
    const ClassInfo* cls = ClassRegistry::Instance().Find(type->get_ref<const std::string&>());
    // A registered class is not enough: one that is no component, or that has no create function,
    // is turned down like an unknown name, so callers may call create without testing it.
    return cls && cls->isComponent && cls->create ? cls : nullptr;
}

// Finds the line and column of a byte offset, for parse errors.
std::string LineColumn(std::string_view text, size_t offset) {
    // An offset past the end counts as the end. Columns count bytes from 1: for "ab\ncd" and
    // offset 4, the newline sets 2:1 and 'c' moves it on to 2:2, the place of 'd'.
    offset = std::min(offset, text.size());
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') ++line, column = 1;
        else ++column;
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

void LevelLoader::ReportParseProblem(std::string_view text, const JsonProblem& problem) {
    if (problem.kind == JsonProblem::Kind::NumberOutOfRange) {
        // The offset is just past the number; its line and column are where it begins.
        const size_t start = problem.byte - std::min(problem.byte, problem.token.size());
        std::string path = "$";
        for (const auto& segment : problem.path) path += segment;
        // Keeps the message short: a token of 41 or more characters is cut to its first 40 and
        // "...".
        const std::string number = problem.token.size() > 40 ? problem.token.substr(0, 40) + "..." : problem.token;
        ErrorAt(path, "at " + LineColumn(text, start) + ": the number " + number +
                          " is out of range (numbers in level data lie within about ±1.8e308)");
        return;
    }
    std::string what = problem.what;
    // Drops whatever the message has before "parse error"; a message without those words is kept
    // whole.
    if (auto p = what.find("parse error"); p != std::string::npos) what = what.substr(p);
    // The byte position counts from 1 while LineColumn takes an offset from 0, hence the minus
    // one; 0 stays 0 so that it does not wrap.
    Error("invalid JSON at " + LineColumn(text, problem.byte > 0 ? problem.byte - 1 : 0) + ": " + what);
}

namespace {
// The bytes that change what the depth scan is in; every other byte passes with one test.
constexpr std::array<bool, 256> kStructuralBytes = [] {
    std::array<bool, 256> table{};
    for (const char c : std::string_view("\"\\[]{}")) table[static_cast<unsigned char>(c)] = true;
    return table;
}();

// The offset of the first bracket that opens a level past kMaxJsonDepth, outside strings, or
// the text's size when there is none.
size_t FirstTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The cast matters: where char is signed, a UTF-8 byte of 0x80 or above would otherwise be
        // a negative index.
        if (!kStructuralBytes[static_cast<unsigned char>(c)]) continue;
        if (inString) {
            // Skipping the next byte keeps an escaped quote from ending the string. In "a\"[" the
            // bracket is still inside the string and is not counted.
            if (c == '\\') ++i;  // the escaped character, whatever it is
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            // Depth is raised before the test, so 128 open brackets pass and the 129th is
            // returned. Arrays and objects count alike, and the kinds are not matched against each
            // other.
            if (++depth > kMaxJsonDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return text.size();
}
}  // namespace

// The parser stopped at a container too deep; a scan of the text up to it finds where it is (the
// parse reads the text in order, so the first bracket too deep is the one it stopped at).
void LevelLoader::ReportTooDeep(std::string_view text) {
    const std::string limit = "nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    const size_t at = FirstTooDeep(text);
    // If the scan finds no such bracket it returns the text's size, and the message then gives the
    // limit without a position.
    Error(at < text.size() ? "at " + LineColumn(text, at) + ": " + limit : limit);
}

LevelLoadResult LevelLoader::Load(std::string_view text) {
    LevelLoadResult result;
    Json root;
    JsonProblem problem;
    // The depth limit goes into the parse itself, so a document nested too deep is never built.
    // This also bounds the recursion in MakeObject, which goes down only as far as the JSON does.
    if (!ParseJson(text, root, problem, static_cast<size_t>(kMaxJsonDepth))) {
        if (problem.kind == JsonProblem::Kind::TooDeep) ReportTooDeep(text);
        else ReportParseProblem(text, problem);
        result.errors = Errors();
        return result;
    }
    if (!root.is_object()) {
        Error("a level file is a JSON object, got " + codec::Describe(root));
        result.errors = Errors();
        return result;
    }
    m_level->file = File();
    // Top-level sections.
    bool sawFormat = false, sawScene = false;
    const Json* objects = nullptr;
    const Json* templates = nullptr;
    // Sections may come in any order. Sprites and record shells are made at once, while objects
    // and templates are only remembered here and built after the loop, when the scene's name is
    // known as well.
    for (const auto& [key, value] : root.items()) {
        PathScope at(*this, key);
        if (key == "format") {
            sawFormat = true;
            // The integer test comes first so that get is not called on another type; it also
            // means 1.0 is refused, as it parses as a floating-point number.
            if (!value.is_number_integer() || value.get<int64_t>() != 1)
                Error("this game reads format 1, got " + codec::Describe(value));
        } else if (key == "scene") {
            sawScene = true;
            if (!value.is_string() || value.get<std::string>().empty()) Error("expected the scene's name");
            else m_level->sceneName = value.get<std::string>();
        } else if (key == "sprites") {
            ReadSprites(value);
        } else if (key == "templates") {
            if (!value.is_object()) Error("expected an object of templates by name, got " + codec::Describe(value));
            else templates = &value;
        } else if (key == "objects") {
            if (!value.is_array()) Error("expected an array of objects, got " + codec::Describe(value));
            else objects = &value;
        } else if (const ClassInfo* cls = ClassRegistry::Instance().FindRecordSection(key)) {
            // Reached only by keys that are not built-in sections, so a record class registered
            // under a name such as "objects" would never get its section here.
            MakeRecords(key, value, *cls);
        } else {
            Error("unknown section \"" + key + "\"");
        }
    }
    if (!sawFormat) Error("missing \"format\": 1");
    if (!sawScene) Error("missing \"scene\": the scene's name");

    // Pass one: shells of every tree.
    auto scene = std::make_unique<TreeSource>();
    scene->tree = &m_level->sceneData;
    m_level->sceneData.name = m_level->sceneName;
    // Pushed even when the file has no "objects": FindId and RunChecks both take m_trees[0] to be
    // the scene, so it must go in before any template.
    m_trees.push_back(std::move(scene));
    if (objects) {
        PathScope at(*this, "objects");
        for (size_t i = 0; i < objects->size(); ++i) {
            PathScope item(*this, i);
            // Each array element is a root with parent -1, and all share one TreeSource, so an id
            // must be unique across the whole scene and not just under its root.
            MakeTree((*objects)[i], *m_trees[0], -1, true);
        }
    }
    if (templates) {
        for (const auto& [name, description] : templates->items()) {
            auto tmpl = std::make_unique<ObjectTemplate>();
            tmpl->name = name;
            auto source = std::make_unique<TreeSource>();
            source->tree = tmpl.get();
            PathScope at(*this, "templates");
            PathScope item(*this, name);
            MakeTree(description, *source, -1, false);
            // A template's root object takes the template's name unless the description gives one.
            // The tree is empty when MakeObject refused the description, hence the first test.
            if (!tmpl->objects.empty() && !description.contains("name")) tmpl->objects[0].name = name;
            // A template whose description had errors is entered too, so a reference to it still
            // finds its name.
            m_level->templates.emplace(name, std::move(tmpl));
            m_trees.push_back(std::move(source));
        }
    }
    // Pass two: fields, now that every id, template, sprite and record exists.
    ReadRecordFields();
    // The order of trees does not matter for references, as every id and component instance was
    // made in pass one. A referenced component may still have its own fields unread at this point.
    for (auto& tree : m_trees) ReadComponentFields(*tree);
    RunChecks(result.warnings);

    // Copied only after the checks, which add their errors to the same list. One error is enough
    // to hold the level back, while warnings are returned either way.
    result.errors = Errors();
    if (result.errors.empty()) result.level = std::move(m_level);
    return result;
}

void LevelLoader::ReadSprites(const Json& sprites) {
    if (!sprites.is_object()) {
        Error("expected an object of sprite files by name, got " + codec::Describe(sprites));
        return;
    }
    for (const auto& [name, file] : sprites.items()) {
        PathScope at(*this, name);
        if (!file.is_string() || file.get<std::string>().empty()) {
            Error("expected the sprite's file name, got " + codec::Describe(file));
            continue;
        }
        const std::filesystem::path path = m_baseDir / file.get<std::string>();
        std::string problem;
        // Only tests that the file can be read, so a bad name shows up when the level loads; the
        // entry made below holds the name and path. A sprite that fails is left out, and
        // FindSprite gives null for it.
        if (!IsReadableRegularFile(path, problem)) {
            Error("cannot read the sprite file " + path.string() + ": it " + problem);
            continue;
        }
        m_level->sprites.emplace(name, std::make_unique<SpriteAsset>(SpriteAsset{name, path}));
    }
}

void LevelLoader::MakeRecords(const std::string& section, const Json& list, const ClassInfo& cls) {
    if (!list.is_object()) {
        Error("expected an object of records by id, got " + codec::Describe(list));
        return;
    }
    // Filed by the class's reference prefix, not by the section's name, because FindRecord is
    // asked by prefix. The section name is kept in m_recordSources for error paths.
    auto& byId = m_level->records[cls.recordPrefix];
    for (const auto& [id, value] : list.items()) {
        auto record = cls.createRecord();
        record->recordId = id;
        // Must come before the move below, which empties `record`. The stored raw pointer stays
        // good afterwards because moving a unique_ptr does not move the record.
        m_recordSources.push_back({record.get(), &cls, &value, section, id});
        byId.emplace(id, std::move(record));
    }
}

void LevelLoader::ReadRecordFields() {
    m_current = nullptr;  // records name no scene objects
    for (const auto& src : m_recordSources) {
        PathScope section(*this, src.section);
        PathScope item(*this, src.id);
        // All record shells exist by now, so a record may refer to one that stands later in the
        // file or in another section.
        codec::LoadRecordFields(*src.cls, src.record, *src.json, *this);
    }
}

// Puts a stored path back on the context for the length of fn, so errors in pass two name the same
// place as in pass one. It pops as many segments as it pushed, so fn must leave the path as it
// found it.
void LevelLoader::WithPath(const std::vector<std::string>& segments, const std::function<void()>& fn) {
    for (const auto& s : segments) PushKey(s);
    fn();
    for (size_t i = 0; i < segments.size(); ++i) Pop();
}

void LevelLoader::MakeTree(const Json& description, TreeSource& source, int parent, bool multipleRoots) {
    (void)multipleRoots;
    m_segments.clear();
    // The path so far is the section's; objects below it add their own segments.
    std::string base = Path().substr(1);  // without the leading "$"
    // Stores the section path as one segment without its leading "$.": "$.objects[0]" becomes
    // "objects[0]". The dot is left off because it is put back when the segments are joined.
    m_segments.push_back(base.empty() ? "" : base.substr(1));
    MakeObject(description, source, parent);
}

void LevelLoader::MakeObject(const Json& description, TreeSource& source, int parent) {
    if (!description.is_object()) {
        Error("expected an object description, got " + codec::Describe(description));
        return;
    }
    // Tested before the append, so a tree holds at most kMaxLiveObjects. The refused object's
    // children are not visited either.
    if (source.tree->objects.size() >= Scene::kMaxLiveObjects) {
        Error("more than " + std::to_string(Scene::kMaxLiveObjects) + " objects in one tree, more than a scene holds");
        return;
    }
    // The index is the object's lasting name: ids and the children's parent fields hold it, since
    // a pointer into the vector would not survive its growth.
    const auto index = static_cast<uint32_t>(source.tree->objects.size());
    source.tree->objects.emplace_back();
    source.objectJson.push_back(&description);
    // These appends must stay together with the one to tree->objects, and come before any key is
    // read, so that an object with bad fields still keeps all three lists aligned.
    source.objectPaths.push_back(m_segments);
    // Good only until the next object is appended. The key loop below appends none, and `proto` is
    // not used once the children are being made.
    ObjectProto* proto = &source.tree->objects.back();
    proto->parent = parent;
    const Json* children = nullptr;
    for (const auto& [key, value] : description.items()) {
        PathScope at(*this, key);
        if (key == "id") {
            if (!value.is_string() || value.get<std::string>().empty()) {
                Error("expected a non-empty id string, got " + codec::Describe(value));
            } else if (value.get<std::string>().find('/') != std::string::npos) {
                Error("an id cannot hold '/'");
            } else if (!source.ids.emplace(value.get<std::string>(), index).second) {
                // The first object keeps the id; the second keeps an empty one.
                Error("the id \"" + value.get<std::string>() + "\" is used twice");
            } else {
                proto->id = value.get<std::string>();
            }
        } else if (key == "name") {
            FieldCodec<std::string>::Load(value, proto->name, *this);
        } else if (key == "tag") {
            FieldCodec<std::string>::Load(value, proto->tag, *this);
        } else if (key == "layer") {
            int64_t layer = 0;
            // Both ends are allowed, 0 and 31. A value that fails leaves the prototype's default
            // layer.
            if (codec::ReadInt(value, 0, 31, layer, *this)) proto->layer = static_cast<int>(layer);
        } else if (key == "active") {
            FieldCodec<bool>::Load(value, proto->active, *this);
        } else if (key == "position") {
            FieldCodec<Vec3>::Load(value, proto->position, *this);
        } else if (key == "rotation") {
            FieldCodec<Quat>::Load(value, proto->rotation, *this);
        } else if (key == "scale") {
            FieldCodec<Vec3>::Load(value, proto->scale, *this);
        } else if (key == "rect") {
            // Set before the contents are looked at, so an empty {} still gives the object a rect,
            // with the default size and pivot.
            proto->rect.present = true;
            if (!value.is_object()) {
                Error("expected {\"size\": [w, h], \"pivot\": [x, y]}, got " + codec::Describe(value));
                continue;
            }
            for (const auto& [rk, rv] : value.items()) {
                PathScope r(*this, rk);
                if (rk == "size") FieldCodec<Vec2>::Load(rv, proto->rect.size, *this);
                else if (rk == "pivot") FieldCodec<Vec2>::Load(rv, proto->rect.pivot, *this);
                else Error("a rect has \"size\" and \"pivot\", not \"" + rk + "\"");
            }
        } else if (key == "components") {
            if (!value.is_array()) {
                Error("expected an array of components, got " + codec::Describe(value));
                continue;
            }
            for (size_t i = 0; i < value.size(); ++i) {
                PathScope c(*this, i);
                const Json& cj = value[i];
                if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
                    Error("expected a component {\"type\": \"<Class>\", ...}, got " + codec::Describe(cj));
                    continue;
                }
                const ClassInfo* cls = ComponentClassOf(cj);
                if (!cls) {
                    PathScope t(*this, "type");
                    Error("unknown component type \"" + cj["type"].get<std::string>() + "\"");
                    continue;
                }
                // Only the instance is made here, enabled by default; its fields wait for
                // ReadComponentFields. Entries refused above add nothing, so positions in
                // `components` can fall behind positions in the JSON array.
                proto->components.push_back({cls, cls->create(), true});
            }
        } else if (key == "children") {
            if (!value.is_array()) Error("expected an array of child objects, got " + codec::Describe(value));
            else children = &value;
        } else {
            Error("an object has no field \"" + key + "\"");
        }
    }
    if (!children) return;
    // Children wait until all keys of this object are read, which keeps `proto` valid and stores a
    // parent before its children, depth first. A root with children A and B, where A has child C,
    // gives root 0, A 1, C 2, B 3.
    for (size_t i = 0; i < children->size(); ++i) {
        // The path is kept twice: m_segments is what the child saves for pass two, and the
        // PathScopes below serve errors raised now. The first child of objects[0] saves
        // "objects[0]" and "children[0]".
        m_segments.push_back("children[" + std::to_string(i) + "]");
        PathScope at(*this, "children");
        PathScope item(*this, i);
        MakeObject((*children)[i], source, static_cast<int>(index));
        m_segments.pop_back();
    }
}

void LevelLoader::ReadComponentFields(TreeSource& source) {
    // Makes this tree the one whose ids the Resolve methods search first, and must be set before
    // any field loads.
    m_current = &source;
    for (size_t o = 0; o < source.tree->objects.size(); ++o) {
        const Json& description = *source.objectJson[o];
        // A "components" value that is no array was already reported in pass one, so it is passed
        // over without a second error.
        if (!description.contains("components") || !description["components"].is_array()) continue;
        const Json& list = description["components"];
        WithPath(source.objectPaths[o], [&] {
            PathScope at(*this, "components");
            size_t made = 0;
            for (size_t i = 0; i < list.size(); ++i) {
                const Json& cj = list[i];
                if (!ComponentClassOf(cj)) continue;
                // `made` counts accepted entries and `i` counts JSON entries. If the second of
                // three is unknown, the third has i = 2 but uses components[1], while its error
                // path still says components[2].
                ProtoComponent& pc = source.tree->objects[o].components[made++];
                PathScope item(*this, i);
                // Field loaders take an untyped pointer, and the class's own `self` function turns
                // the component instance into the one they expect.
                void* self = pc.cls->self(pc.instance.get());
                for (const auto& [key, value] : cj.items()) {
                    if (key == "type") continue;
                    PathScope f(*this, key);
                    if (key == "enabled") {
                        FieldCodec<bool>::Load(value, pc.enabled, *this);
                        continue;
                    }
                    const FieldInfo* field = pc.cls->FindField(key);
                    // Only fields with the Configured role are loaded. An unknown name and a
                    // runtime field get different messages, and the loop goes on, so one load
                    // reports every bad key of the component.
                    if (!field) Error(pc.cls->name + " has no field \"" + key + "\"");
                    else if (field->role != FieldRole::Configured)
                        Error("\"" + key + "\" is runtime state of " + pc.cls->name + ", not configurable");
                    else field->load(self, value, *this);
                }
            }
        });
    }
    m_current = nullptr;
}

void LevelLoader::RunChecks(std::vector<std::string>& warnings) {
    std::vector<CheckedTree> trees;
    for (const auto& source : m_trees) {
        CheckedTree& tree = trees.emplace_back();
        tree.tree = source->tree;
        // Tree order is kept, so the scene stays at trees[0] as RunLevelChecks requires.
        tree.path = source.get() == m_trees[0].get() ? "$" : "$.templates." + source->tree->name;
        for (const auto& segments : source->objectPaths) {
            std::string path = "$";
            // Joins the segments with dots, so "objects[0]" and "children[1]" give
            // "$.objects[0].children[1]".
            for (const auto& segment : segments) path += "." + segment;
            tree.objectPaths.push_back(std::move(path));
        }
    }
    std::vector<CheckedRecord> records;
    for (const auto& src : m_recordSources) records.push_back({src.record, src.cls, "$." + src.section + "." + src.id});
    RunLevelChecks(trees, records, *this, warnings);
}

bool LevelLoader::FindId(std::string_view id, const TreeSource*& where, uint32_t& object) {
    // Inside a template its own ids come first, then the scene's.
    const TreeSource* order[] = {m_current, m_trees.empty() ? nullptr : m_trees[0].get()};
    for (const TreeSource* tree : order) {
        // Ids of other templates are never searched, so a template can name its own objects and
        // the scene's, and the scene only its own. On a shared id the template's own object wins.
        if (!tree) continue;
        auto it = tree->ids.find(id);
        if (it != tree->ids.end()) {
            where = tree;
            object = it->second;
            return true;
        }
    }
    return false;
}

bool LevelLoader::ResolveObject(std::string_view id, uint32_t& index, uint32_t& generation) {
    // Outside a tree, as when records are read, the base class decides what an object reference
    // does.
    if (!m_current) return LoadContext::ResolveObject(id, index, generation);
    const TreeSource* where = nullptr;
    uint32_t object = 0;
    if (!FindId(id, where, object)) {
        Error("no object with the id \"" + std::string(id) + "\"");
        return false;
    }
    index = proto_ref::Encode(object);
    // The index alone does not say which tree it belongs to, so the generation carries that. While
    // the scene's own fields are read, m_current is the scene tree and its ids count as local;
    // kScene marks a reference from a template out to the scene.
    generation = where == m_current ? proto_ref::kLocal : proto_ref::kScene;
    return true;
}

const Component* LevelLoader::ResolveComponent(std::string_view id, std::string_view type, uint32_t& index,
                                               uint32_t& generation) {
    if (!m_current) return LoadContext::ResolveComponent(id, type, index, generation);
    const TreeSource* where = nullptr;
    uint32_t object = 0;
    if (!FindId(id, where, object)) {
        Error("no object with the id \"" + std::string(id) + "\"");
        return nullptr;
    }
    // Tells a misspelt type from a real one that the object lacks, which gets the message at the
    // end.
    if (!ClassRegistry::Instance().Find(type)) {
        Error("unknown component type \"" + std::string(type) + "\"");
        return nullptr;
    }
    const auto& components = where->tree->objects[object].components;
    for (size_t i = 0; i < components.size(); ++i) {
        // The class name must match exactly, so naming a base class does not find a derived
        // component. With several of the same type, the first in the list is taken.
        if (components[i].cls->name != type) continue;
        // Component slots are encoded from 1: the first component of object 4 becomes Encode(4,
        // 1).
        index = proto_ref::Encode(object, static_cast<uint32_t>(i + 1));
        generation = where == m_current ? proto_ref::kLocal : proto_ref::kScene;
        return components[i].instance.get();
    }
    Error("the object \"" + std::string(id) + "\" has no " + std::string(type) + " component");
    return nullptr;
}

}  // namespace

LevelLoadResult LoadLevelText(std::string_view text, const std::string& label, const std::filesystem::path& baseDir) {
    LevelLoader loader(label, baseDir);
    try {
        return loader.Load(text);
    } catch (const std::exception& e) {
        // Our own reads check types first; this is the last line against a library surprise.
        LevelLoadResult result;
        // A fresh result is used, so errors collected before the exception are not returned and
        // `level` stays null.
        result.errors.push_back(label + ": unexpected error while reading: " + e.what());
        return result;
    }
}

LevelLoadResult LoadLevelFile(const std::filesystem::path& file) {
    LevelLoadResult result;
    std::string text, problem;
    switch (ReadRegularFile(file, kMaxFileBytes, text, problem)) {
        // Sprite names are taken from the level file's own folder, and its path becomes the label
        // at the front of each message.
        case FileRead::Ok: return LoadLevelText(text, file.string(), file.parent_path());
        case FileRead::NotRegular: result.errors.push_back(file.string() + ": " + problem + "; a level is a JSON file"); break;
        case FileRead::TooLarge: result.errors.push_back(file.string() + ": " + problem + "; not a level file"); break;
        case FileRead::Missing:
        case FileRead::Failed: result.errors.push_back(file.string() + ": cannot read the level file: it " + problem); break;
    }
    return result;
}

}  // namespace gb
