/*
 * Checks a level's prototypes in three passes: required components and class validation on every
 * component, then validation of records, then a search for templates that can instantiate
 * themselves. The first tree is the scene and the others are templates; the passes rely on that
 * order. Each class validates through an InstanceCheck made for that one instance, which puts the
 * instance's path in front of what it reports. Errors go to the shared LoadContext and warnings to
 * the caller's list, and a finding does not stop the later passes.
 */
#include "platform/data/level_checks.hpp"

#include <algorithm>
#include <unordered_map>

#include "platform/scene/class_registry.hpp"
#include "platform/scene/level_check.hpp"
#include "platform/scene/object_template.hpp"

namespace gb {

namespace {

// With the path "$.a", the field "speed" gives "$.a.speed" and "[2]" gives "$.a[2]"; an empty
// field names the instance itself.
std::string JoinPath(const std::string& path, std::string_view field) {
    if (field.empty()) return path;
    if (field.front() == '[') return path + std::string(field);
    return path + "." + std::string(field);
}

// "a CanvasManager", "an InventoryItemManagement".
std::string WithArticle(std::type_index type) {
    // A type that is not registered falls back to type.name(), whose spelling depends on the
    // compiler. Only capital vowels count, so a name in lower case gets "a".
    const ClassInfo* cls = ClassRegistry::Instance().Find(type);
    const std::string name = cls ? cls->name : type.name();
    const bool vowel = !name.empty() && std::string_view("AEIOU").find(name[0]) != std::string_view::npos;
    return (vowel ? "an " : "a ") + name;
}

// The check of one instance: a prototype component or a record.
class InstanceCheck final : public LevelCheck {
public:
    InstanceCheck(LoadContext& ctx, std::vector<std::string>& warnings, const CheckedTree& scene, std::string path,
                  bool inScene)
        : m_ctx(ctx), m_warnings(warnings), m_scene(scene), m_path(std::move(path)), m_inScene(inScene) {}

    void Error(std::string_view field, std::string_view what) override { m_ctx.ErrorAt(JoinPath(m_path, field), what); }
    void Warning(std::string_view field, std::string_view what) override {
        // The list is shared by all instances, so the limit covers the whole level. At exactly the
        // limit the notice goes in and makes the list one longer, so the next test drops this
        // warning and all later ones: a limit of 3 would leave three warnings and one notice.
        if (m_warnings.size() == LoadContext::kMaxErrors)
            m_warnings.push_back(m_ctx.File() + ": warning: too many warnings, stopped reporting");
        if (m_warnings.size() > LoadContext::kMaxErrors) return;
        m_warnings.push_back(m_ctx.File() + ": " + JoinPath(m_path, field) + ": warning: " + std::string(what));
    }
    bool InScene() const override { return m_inScene; }
    const ObjectProto* SceneObjectOf(const Ref<SceneObject>& reference) const override {
        // In a prototype the generation is a proto_ref tag saying which tree the reference points
        // into, and the object's position in that tree is packed into the index.
        const uint32_t generation = reference.RawGeneration();
        // Inside the scene's own objects a reference to them is local; from a template it is not.
        const bool toScene = generation == proto_ref::kScene || (m_inScene && generation == proto_ref::kLocal);
        if (!toScene) return nullptr;
        const uint32_t object = proto_ref::ObjectOf(reference.RawIndex());
        const auto& objects = m_scene.tree->objects;
        // The result can be null even for a scene reference, when its index is past the last
        // object, so callers have to test it.
        return object < objects.size() ? &objects[object] : nullptr;
    }
    // The object must belong to the scene tree, because its parent index is looked up there. Each
    // step scales, then rotates, then moves: a child at (1, 0, 0) under an unrotated root at (5,
    // 0, 0) with scale 2 ends at (7, 0, 0). A negative parent marks a root and ends the walk.
    Vec3 WorldPosition(const ObjectProto& sceneObject) const override {
        const auto& objects = m_scene.tree->objects;
        Vec3 position = sceneObject.position;
        // Parents come before their children, so every step goes to a lower index.
        for (int parent = sceneObject.parent; parent >= 0; parent = objects[static_cast<size_t>(parent)].parent) {
            const ObjectProto& p = objects[static_cast<size_t>(parent)];
            position = p.position + p.rotation * (p.scale * position);
        }
        return position;
    }
    void ForEachSceneComponent(const ClassInfo& cls,
                               const std::function<void(const Component&, const ObjectProto&)>& fn) const override {
        // Classes are compared by ClassInfo address, so only components registered as exactly this
        // class are passed on.
        for (const ObjectProto& object : m_scene.tree->objects)
            for (const ProtoComponent& pc : object.components)
                if (pc.cls == &cls) fn(*pc.instance, object);
    }

private:
    // These references are borrowed and must outlive the check; only the path is its own copy.
    LoadContext& m_ctx;
    std::vector<std::string>& m_warnings;
    const CheckedTree& m_scene;
    std::string m_path;
    bool m_inScene;
};

void CheckComponents(std::span<const CheckedTree> trees, LoadContext& ctx, std::vector<std::string>& warnings) {
    for (size_t t = 0; t < trees.size(); ++t) {
        const auto& objects = trees[t].tree->objects;
        for (size_t o = 0; o < objects.size(); ++o) {
            const auto& components = objects[o].components;
            for (size_t i = 0; i < components.size(); ++i) {
                const ProtoComponent& pc = components[i];
                const std::string path = trees[t].objectPaths[o] + ".components[" + std::to_string(i) + "]";
                for (const RequiredComponent& need : pc.cls->required) {
                    // The whole list is searched, so the needed component may stand before or
                    // after the one that needs it.
                    const bool present = std::any_of(components.begin(), components.end(), [&](const ProtoComponent& other) {
                        return need.isOne(*other.instance);
                    });
                    if (!present)
                        ctx.ErrorAt(path, pc.cls->name + " needs " + WithArticle(need.type) +
                                              " on the same object; add one to this object's components");
                }
                if (!pc.cls->validate) continue;
                // Scene lookups go to the first tree whichever tree the component is in; the last
                // argument only decides whether local references count as scene ones.
                InstanceCheck check(ctx, warnings, trees[0], path, t == 0);
                pc.cls->validate(pc.cls->self(pc.instance.get()), check);
            }
        }
    }
}

void CheckRecords(std::span<const CheckedRecord> records, const CheckedTree& scene, LoadContext& ctx,
                  std::vector<std::string>& warnings) {
    for (const CheckedRecord& r : records) {
        if (!r.cls->validate) continue;
        // A record lies outside the scene tree, so a local reference in it is not taken for a
        // scene object.
        InstanceCheck check(ctx, warnings, scene, r.path, false);
        // Records are handed to their fields as the record itself (see LoadRecordFields).
        r.cls->validate(r.record, check);
    }
}

// --- Templates that instantiate themselves -----------------------------------------------------
// A graph of templates and level records: a template points at what its components' fields name,
// a record at what its fields name. A cycle through a template means an instance of it can make
// another, and so on without end.

struct Node {
    // Exactly one of tmpl and record is set, and cls goes with record. Nodes are told apart by
    // address, not by name.
    const ObjectTemplate* tmpl = nullptr;
    const Record* record = nullptr;
    const ClassInfo* cls = nullptr;  // the record's
    const void* Key() const { return tmpl ? static_cast<const void*>(tmpl) : record; }
    std::string Label() const { return tmpl ? "template:" + tmpl->name : cls->recordPrefix + ":" + record->recordId; }
};

class EdgeCollector final : public LevelRefVisitor {
public:
    explicit EdgeCollector(std::vector<Node>& out) : m_out(out) {}
    void Template(const ObjectTemplate& tmpl) override { m_out.push_back({&tmpl, nullptr, nullptr}); }
    void RecordOf(const Record& record, const ClassInfo& cls) override { m_out.push_back({nullptr, &record, &cls}); }

private:
    std::vector<Node>& m_out;
};

void VisitConfigured(const ClassInfo& cls, const void* self, LevelRefVisitor& visitor) {
    // Runtime fields add no edges, nor do fields without a visitLevelRefs function.
    for (const FieldInfo& f : cls.fields)
        if (f.role == FieldRole::Configured && f.visitLevelRefs) f.visitLevelRefs(self, visitor);
}

std::vector<Node> EdgesOf(const Node& node) {
    std::vector<Node> edges;
    EdgeCollector collector(edges);
    if (node.record) {
        VisitConfigured(*node.cls, node.record, collector);
        return edges;
    }
    // A template's edges are those of all its objects together, children included. Components pass
    // through self first, because VisitConfigured takes an untyped address.
    for (const ObjectProto& object : node.tmpl->objects)
        for (const ProtoComponent& pc : object.components)
            VisitConfigured(*pc.cls, pc.cls->self(pc.instance.get()), collector);
    return edges;
}

void ReportCycle(std::span<const Node> cycle, const std::unordered_map<const ObjectTemplate*, std::string>& paths,
                 LoadContext& ctx) {
    // Told from the first template on the cycle; a cycle of records alone instantiates nothing.
    const auto first = std::find_if(cycle.begin(), cycle.end(), [](const Node& n) { return n.tmpl != nullptr; });
    if (first == cycle.end()) return;
    const size_t start = static_cast<size_t>(first - cycle.begin());
    std::string chain;
    // The index runs one past the end and wraps, so the chain closes on its start: for a record R
    // followed by templates A and B, start is 1 and the chain reads A, B, R, A.
    for (size_t i = 0; i <= cycle.size(); ++i) chain += (i ? " -> " : "") + cycle[(start + i) % cycle.size()].Label();
    auto path = paths.find(first->tmpl);
    ctx.ErrorAt(path == paths.end() ? "$" : path->second,
                "the template \"" + first->tmpl->name + "\" can instantiate itself: " + chain +
                    "; its instances would multiply without end");
}

void CheckTemplateCycles(std::span<const CheckedTree> trees, LoadContext& ctx) {
    std::unordered_map<const ObjectTemplate*, std::string> paths;
    // The scene is left out: edges lead only to templates and records, so no cycle can pass
    // through it.
    for (size_t t = 1; t < trees.size(); ++t) paths.emplace(trees[t].tree, trees[t].path);
    // A node without a mark is unvisited, OnPath means it is on the stack now, and Done means all
    // its edges were followed. Only an edge to an OnPath node closes a cycle.
    enum class Mark { OnPath, Done };
    std::unordered_map<const void*, Mark> marks;
    struct Step {
        Node node;
        std::vector<Node> edges;
        size_t next = 0;
    };
    // Depth first without recursion: a level may chain thousands of templates.
    std::vector<Step> stack;
    // Templates are enough as roots, since a cycle of records alone is not reported. One already
    // reached from an earlier root is skipped.
    for (size_t t = 1; t < trees.size(); ++t) {
        const Node root{trees[t].tree, nullptr, nullptr};
        if (marks.count(root.Key())) continue;
        marks.emplace(root.Key(), Mark::OnPath);
        stack.push_back({root, EdgesOf(root)});
        while (!stack.empty()) {
            Step& top = stack.back();
            if (top.next == top.edges.size()) {
                marks[top.node.Key()] = Mark::Done;
                stack.pop_back();
                continue;
            }
            // The edge is copied and the cursor advanced before the push below, which may move the
            // stack's storage and leave top dangling.
            const Node next = top.edges[top.next++];
            auto mark = marks.find(next.Key());
            if (mark == marks.end()) {
                marks.emplace(next.Key(), Mark::OnPath);
                stack.push_back({next, EdgesOf(next)});
            } else if (mark->second == Mark::OnPath) {
                std::vector<Node> cycle;
                // The cycle is the part of the stack from the earlier visit to the top: with A, B,
                // C on the stack, an edge from C to B gives B, C. The edge is not followed, so the
                // search goes on to the remaining ones.
                auto from = std::find_if(stack.begin(), stack.end(), [&](const Step& s) { return s.node.Key() == next.Key(); });
                for (; from != stack.end(); ++from) cycle.push_back(from->node);
                ReportCycle(cycle, paths, ctx);
            }
        }
    }
}

}  // namespace

void RunLevelChecks(std::span<const CheckedTree> trees, std::span<const CheckedRecord> records, LoadContext& ctx,
                    std::vector<std::string>& warnings) {
    // Without a scene tree the records are not checked either, since their scene lookups need the
    // first tree. Each tree must bring one object path per object.
    if (trees.empty()) return;
    CheckComponents(trees, ctx, warnings);
    CheckRecords(records, trees[0], ctx, warnings);
    CheckTemplateCycles(trees, ctx);
}

}  // namespace gb
