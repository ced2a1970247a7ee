#include "platform/scene/scene.hpp"

#include <algorithm>
#include <cassert>
#include <iterator>

#include "platform/scene/class_registry.hpp"
#include "platform/scene/object_template.hpp"
#include "platform/services/game_time.hpp"
#include "platform/services/log.hpp"

namespace gb {

namespace {
std::string Describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an exception of unknown type";
    }
}

// What the log says of a failed routine. The object limit's own message already ends with
// "the run stops here"; every other failure gets it said once.
std::string FailureText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const SceneLimitExceeded& e) {
        return e.what();
    } catch (...) {
        return Describe(error) + "; the run stops";
    }
}
}  // namespace

Scene::Scene(std::string name, const Services& services) : m_name(std::move(name)), m_services(services) {
    assert(services.log && services.time && "a scene needs at least a log and a clock");
    // An exception out of a routine ends the run: it is logged here, with the routine's owner,
    // and goes on out of the frame to whoever runs the engine.
    m_routines.SetFailureHandler([this](const Component& owner, const std::exception_ptr& error) {
        GetLog().Error("a routine of " + owner.Class().name + " on " + owner.Object().Path() +
                       " failed: " + FailureText(error));
    });
}

Scene::~Scene() {
    // Teardown runs no hooks: routines first (their frames may hold references), then the
    // systems, then every object.
    m_routines.Clear();
    m_calls.clear();
    m_systems.clear();
    for (auto& object : m_objects) {
        for (auto& c : object->m_components) HandleTable::Release(*c);
        HandleTable::Release(*object);
    }
    m_objects.clear();
}

int64_t Scene::Frame() const { return m_services.time->frameCount; }

void Scene::CheckRoomFor(size_t count, std::string_view doing, std::string_view name) const {
    if (m_objects.size() + count <= kMaxLiveObjects) return;
    throw SceneLimitExceeded("frame " + std::to_string(Frame()) + ": " + std::string(doing) + " \"" + std::string(name) +
                             "\" would take the scene \"" + m_name +
                             "\" past " + std::to_string(kMaxLiveObjects) + " live objects (it holds " +
                             std::to_string(m_objects.size()) + "); the run stops here");
}

namespace {
template <class List>
void TakeSpare(std::vector<List>& spares, List& list) {
    if (spares.empty()) return;
    list = std::move(spares.back());
    spares.pop_back();
}

// `list` is empty; its block is kept if it has one. There are never more spares than objects
// the scene held at once, so the spare list grows only when the object list did.
template <class List>
void KeepSpare(std::vector<List>& spares, List& list, size_t objectCapacity) {
    if (list.capacity() == 0) return;
    spares.reserve(objectCapacity);
    spares.push_back(std::move(list));
}

// A list about to outgrow its block moves into a spare block with room for `room` entries, when
// there is one, and leaves its own block as a spare: an object that gathers children in play
// (the arrows, the damage numbers) grows without going to the heap.
template <class List>
void MakeRoomFromSpares(std::vector<List>& spares, List& list, size_t room) {
    if (list.capacity() >= room) return;
    for (size_t i = spares.size(); i-- > 0;) {
        List& spare = spares[i];
        if (spare.capacity() < room) continue;
        std::move(list.begin(), list.end(), std::back_inserter(spare));
        list.clear();
        std::swap(list, spare);
        if (spare.capacity() == 0) spares.erase(spares.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}
}  // namespace

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent) {
    // Trees from templates and level data are counted whole before they are built, so inside
    // them this never throws.
    CheckRoomFor(1, "creating the object", name);
    auto object = std::unique_ptr<SceneObject>(new SceneObject(*this));
    SceneObject& o = *object;
    o.name = std::move(name);
    TakeSpare(m_spareComponentLists, o.m_components);
    TakeSpare(m_spareChildLists, o.m_children);
    o.m_uid = m_services.nextUid ? (*m_services.nextUid)++ : m_localUid++;
    o.m_ownerIndex = m_objects.size();
    HandleTable::Acquire(o);
    m_objects.push_back(std::move(object));
    o.m_parent = parent;
    if (parent) MakeRoomFromSpares(m_spareChildLists, parent->m_children, parent->m_children.size() + 1);
    (parent ? parent->m_children : m_roots).push_back(&o);
    o.m_activeInHierarchy = parent ? parent->m_activeInHierarchy : true;
    return o;
}

void Scene::EndBatch() {
    assert(m_batchDepth > 0);
    if (--m_batchDepth > 0) return;
    // Awake may create objects and components of its own; those wake at once, outside the batch.
    std::vector<Component*> pending;
    pending.swap(m_pendingAwake);
    for (Component* c : pending) {
        if (!c->m_awoken && !c->m_dead && c->m_object->m_activeInHierarchy) RunAwake(*c);
    }
    // Nothing is queued outside a batch: the list's block goes back for the next batch.
    pending.clear();
    if (m_pendingAwake.capacity() < pending.capacity()) m_pendingAwake.swap(pending);
}

void Scene::ComponentAdded(Component& c) {
    HandleTable::Acquire(c);
    c.m_inScene = true;
    AddToHookLists(c);
    for (auto& s : m_systems) s->ComponentChanged(c);
    AwakeOrQueue(c);
}

void Scene::AddToHookLists(Component& c) {
    c.m_joinOrder = ++m_joined;
    if ((c.HookMask() & kHookUpdate) && c.m_updating) m_update.push_back(&c);
    if (c.HookMask() & kHookLateUpdate) m_lateUpdate.push_back(&c);
    if (c.HookMask() & kHookFixedUpdate) m_fixedUpdate.push_back(&c);
}

void Scene::AwakeOrQueue(Component& c) {
    if (m_batchDepth > 0) m_pendingAwake.push_back(&c);
    else if (c.m_object->m_activeInHierarchy) RunAwake(c);
    // On an inactive object, Awake waits for the object's activation.
}

void Scene::RunAwake(Component& c) {
    c.m_awoken = true;
    c.Awake();
    m_pendingStart.push_back(&c);
    m_startsDue = true;
}

void Scene::ActivationChanged(SceneObject& root, bool nowActive) {
    m_startsDue = true;
    if (nowActive) {
        if (m_batchDepth > 0) return;  // the batch's end wakes them
        AwakeSubtree(root);
    } else {
        StopSubtreeRoutines(root);
    }
}

void Scene::AwakeSubtree(SceneObject& object) {
    if (!object.m_activeInHierarchy) return;
    for (size_t i = 0; i < object.m_components.size(); ++i) {
        Component& c = *object.m_components[i];
        if (!c.m_awoken && !c.m_dead) RunAwake(c);
    }
    for (size_t i = 0; i < object.m_children.size(); ++i) AwakeSubtree(*object.m_children[i]);
}

void Scene::StopSubtreeRoutines(SceneObject& object) {
    for (auto& c : object.m_components) m_routines.StopOwner(*c);
    for (SceneObject* child : object.m_children) StopSubtreeRoutines(*child);
}

void Scene::UpdatingChanged(Component& c) {
    if (!(c.HookMask() & kHookUpdate)) return;
    if (m_inUpdatePass) m_updatingChanged.push_back(&c);
    else PlaceInUpdateList(c);
}

// In or out of the Update list as the component now asks, at its place by join order. A
// component asked twice during a pass is placed once, as it last asked.
void Scene::PlaceInUpdateList(Component& c) {
    if (c.m_dead) return;  // the sweep takes it off every list
    const auto at = std::lower_bound(m_update.begin(), m_update.end(), c.m_joinOrder,
                                     [](const Component* x, uint32_t order) { return x->m_joinOrder < order; });
    const bool listed = at != m_update.end() && *at == &c;
    if (c.m_updating && !listed) m_update.insert(at, &c);
    else if (!c.m_updating && listed) m_update.erase(at);
}

void Scene::ComponentEnabledChanged(Component& c) {
    m_startsDue = true;
    for (auto& s : m_systems) s->ComponentChanged(c);
}

void Scene::HierarchyChanged(SceneObject& object) {
    for (auto& s : m_systems) s->HierarchyChanged(object);
}

// --- Templates --------------------------------------------------------------------------------

// A nested Instantiate (from an Awake at the batch's end) finds the list taken and starts a new one.
std::vector<SceneObject*> Scene::TakeMadeList() {
    std::vector<SceneObject*> made;
    made.swap(m_madeScratch);
    made.clear();
    return made;
}

void Scene::GiveBackMadeList(std::vector<SceneObject*>& made) {
    if (m_madeScratch.capacity() < made.capacity()) m_madeScratch.swap(made);
}

void Scene::BuildTree(const ObjectTemplate& tmpl, SceneObject* parent, std::vector<SceneObject*>& made) {
    made.reserve(tmpl.objects.size());
    for (const ObjectProto& proto : tmpl.objects) {
        SceneObject* under = proto.parent < 0 ? parent : made[static_cast<size_t>(proto.parent)];
        SceneObject& o = CreateObject(proto.name, under);
        o.m_dataId = proto.id;
        o.tag = proto.tag;
        o.layer = proto.layer;
        o.rect = proto.rect;
        o.m_localPosition = proto.position;
        o.m_localRotation = proto.rotation;
        o.m_localScale = proto.scale;
        o.m_activeSelf = proto.active;
        o.UpdateActiveInHierarchy(under ? under->m_activeInHierarchy : true);
        made.push_back(&o);
    }
    for (size_t i = 0; i < tmpl.objects.size(); ++i) {
        MakeRoomFromSpares(m_spareComponentLists, made[i]->m_components, tmpl.objects[i].components.size());
        made[i]->m_components.reserve(tmpl.objects[i].components.size());
        for (const ProtoComponent& pc : tmpl.objects[i].components) {
            std::unique_ptr<Component> c = pc.cls->create();
            pc.cls->CopyConfigured(pc.cls->self(c.get()), pc.cls->self(pc.instance.get()));
            c->m_enabled = pc.enabled;
            made[i]->AddComponent(std::move(c), *pc.cls);
        }
    }
}

void Scene::RemapTree(const ObjectTemplate& tmpl, const std::vector<SceneObject*>& made) {
    const RemapContext ctx(made, m_dataObjects);
    for (size_t i = 0; i < tmpl.objects.size(); ++i) {
        for (auto& c : made[i]->m_components) {
            void* self = c->Class().self(c.get());
            for (const FieldInfo& f : c->Class().fields)
                if (f.remap) f.remap(self, ctx);
        }
    }
}

void Scene::LoadData(const ObjectTemplate& sceneData) {
    CheckRoomFor(sceneData.objects.size(), "building the level's objects of", sceneData.name);
    BeginBatch();
    std::vector<SceneObject*> made;
    BuildTree(sceneData, nullptr, made);
    m_dataObjects.objects.assign(made.begin(), made.end());
    for (SceneObject* o : made) {
        m_dataObjects.firstComponent.push_back(static_cast<uint32_t>(m_dataObjects.components.size()));
        for (const auto& c : o->m_components) m_dataObjects.components.emplace_back(c.get());
    }
    RemapTree(sceneData, made);
    EndBatch();
    ReserveForPlay();
}

// The lists that play adds to and takes from, sized for a scene that doubles what the level
// built: spawned parts, shots and their timers then find room without going to the heap in the
// middle of a frame.
void Scene::ReserveForPlay() {
    const size_t objects = 2 * m_objects.size() + kPlayHeadroom;
    size_t components = kPlayHeadroom;
    for (const auto& o : m_objects) components += 2 * o->m_components.size();
    m_objects.reserve(objects);
    m_roots.reserve(objects);
    m_madeScratch.reserve(kPlayHeadroom);
    m_pendingAwake.reserve(components);
    m_pendingStart.reserve(components);
    m_startScratch.reserve(components);
    // The Update list, for every component of the scene: those resting out of it come back.
    m_update.reserve(components);
    m_updatingChanged.reserve(kPlayHeadroom);
    for (auto* list : {&m_lateUpdate, &m_fixedUpdate}) list->reserve(2 * list->size() + kPlayHeadroom);
    m_destroyQueue.reserve(kPlayHeadroom);
    m_destroyScratch.reserve(kPlayHeadroom);
    m_componentDestroyQueue.reserve(kPlayHeadroom);
    m_componentDestroyScratch.reserve(kPlayHeadroom);
    m_delayedDestroys.reserve(objects);
    m_calls.reserve(kPlayHeadroom);
    m_routines.Reserve(components);
    HandleTable::Reserve(HandleTable::LiveCount() + objects + components);
    // Lists for the objects play makes, as destroyed objects leave them: as many as the level
    // has objects (a fight can add that many again), and some roomy ones for the objects that
    // gather many children.
    m_spareComponentLists.reserve(m_objects.capacity() + kRoomySpares);
    m_spareChildLists.reserve(m_objects.capacity() + kRoomySpares);
    const size_t spares = std::max(kSpareLists, m_objects.size());
    while (m_spareComponentLists.size() < spares) m_spareComponentLists.emplace_back().reserve(kSpareListRoom);
    while (m_spareChildLists.size() < spares) m_spareChildLists.emplace_back().reserve(kSpareListRoom);
    // The roomy ones go first: new objects take their lists from the back.
    size_t roomy = 0;
    for (const auto& list : m_spareChildLists) roomy += list.capacity() >= kRoomyListRoom ? 1 : 0;
    for (; roomy < kRoomySpares; ++roomy) m_spareChildLists.emplace(m_spareChildLists.begin())->reserve(kRoomyListRoom);
    // Blocks for the objects and components play makes: of each size any component class has.
    detail::PoolReserve(sizeof(SceneObject), objects);
    for (const ClassInfo* cls : ClassRegistry::Instance().All())
        if (cls->isComponent && cls->size > 0) detail::PoolReserve(cls->size, kPlayHeadroom);
}

SceneObject& Scene::Instantiate(const ObjectTemplate& tmpl, Vec3 position, Quat rotation, SceneObject* parent) {
    assert(!tmpl.objects.empty());
    CheckRoomFor(tmpl.objects.size(), "instantiating the template", tmpl.name);
    BeginBatch();
    std::vector<SceneObject*> made = TakeMadeList();
    BuildTree(tmpl, parent, made);
    SceneObject& root = *made[0];
    root.SetPositionAndRotation(position, rotation);
    RemapTree(tmpl, made);
    GiveBackMadeList(made);
    EndBatch();
    return root;
}

SceneObject& Scene::Instantiate(const ObjectTemplate& tmpl, SceneObject* parent) {
    assert(!tmpl.objects.empty());
    CheckRoomFor(tmpl.objects.size(), "instantiating the template", tmpl.name);
    BeginBatch();
    std::vector<SceneObject*> made = TakeMadeList();
    BuildTree(tmpl, parent, made);
    SceneObject& root = *made[0];
    RemapTree(tmpl, made);
    GiveBackMadeList(made);
    EndBatch();
    return root;
}

// --- Destruction ------------------------------------------------------------------------------

void Scene::Destroy(SceneObject& object) {
    if (object.m_destroyed) return;
    object.m_destroyed = true;
    m_destroyQueue.push_back(&object);
}

void Scene::Destroy(SceneObject& object, float seconds) {
    m_delayedDestroys.push_back({Ref<SceneObject>(object), m_services.time->time + seconds});
}

void Scene::Destroy(Component& component) {
    if (component.m_destroyed) return;
    component.m_destroyed = true;
    m_componentDestroyQueue.push_back(&component);
}

void Scene::RunDelayedDestroys() {
    if (m_delayedDestroys.empty()) return;
    const double now = m_services.time->time;
    for (auto& d : m_delayedDestroys) {
        if (now + kClockTolerance < d.due) continue;
        if (SceneObject* o = d.object.Get()) Destroy(*o);
        d.object.Reset();
    }
    std::erase_if(m_delayedDestroys, [](const DelayedDestroy& d) { return !d.object; });
}

bool Scene::MarkDead(Component& c) {
    if (c.m_dead) return false;
    c.m_dead = true;
    m_routines.StopOwner(c);
    if (c.m_awoken) c.OnDestroy();
    return true;
}

bool Scene::MarkDead(SceneObject& object) {
    bool marked = !object.m_dead;
    if (marked) {
        object.m_dead = true;
        for (auto& s : m_systems) s->ObjectRemoved(object);
    }
    for (size_t i = 0; i < object.m_components.size(); ++i) marked |= MarkDead(*object.m_components[i]);
    for (size_t i = 0; i < object.m_children.size(); ++i) marked |= MarkDead(*object.m_children[i]);
    return marked;
}

void Scene::CompactLists() {
    auto dead = [](const Component* c) { return c->m_dead; };
    std::erase_if(m_update, dead);
    std::erase_if(m_lateUpdate, dead);
    std::erase_if(m_fixedUpdate, dead);
    std::erase_if(m_pendingStart, dead);
    std::erase_if(m_pendingAwake, dead);
}

void Scene::DeleteObject(SceneObject& object) {
    // Children first, from the back, so that each detaches from a parent that still exists.
    while (!object.m_children.empty()) DeleteObject(*object.m_children.back());
    auto& siblings = object.m_parent ? object.m_parent->m_children : m_roots;
    siblings.erase(std::find(siblings.begin(), siblings.end(), &object));
    for (auto& c : object.m_components) HandleTable::Release(*c);
    object.m_components.clear();
    KeepSpare(m_spareComponentLists, object.m_components, m_objects.capacity() + kRoomySpares);
    KeepSpare(m_spareChildLists, object.m_children, m_objects.capacity() + kRoomySpares);
    HandleTable::Release(object);
    const size_t index = object.m_ownerIndex;
    if (index + 1 != m_objects.size()) {
        std::swap(m_objects[index], m_objects.back());
        m_objects[index]->m_ownerIndex = index;
    }
    m_objects.pop_back();
}

void Scene::RunEndOfFrame() {
    RunDelayedDestroys();
    if (m_destroyQueue.empty() && m_componentDestroyQueue.empty()) return;
    // Take this frame's marks; whatever OnDestroy marks goes into the next sweep.
    m_destroyScratch.swap(m_destroyQueue);
    m_componentDestroyScratch.swap(m_componentDestroyQueue);
    // An object below another marked object goes with it.
    auto underMarked = [](const SceneObject* o) {
        for (const SceneObject* p = o->m_parent; p; p = p->m_parent)
            if (p->m_destroyed) return true;
        return false;
    };
    std::erase_if(m_destroyScratch, underMarked);
    // A component whose object goes in this sweep goes with the object. Decided before any
    // OnDestroy runs, since an object an OnDestroy marks goes only in the next sweep.
    std::erase_if(m_componentDestroyScratch, [](const Component* c) { return c->m_object->m_destroyed; });
    for (Component* c : m_componentDestroyScratch) MarkDead(*c);
    // An OnDestroy may add objects or components under a tree this sweep has already walked;
    // they go with it, so walk again until a pass finds nothing new. Deleting anything not
    // marked dead would leave it in the hook lists.
    for (bool marked = true; marked;) {
        marked = false;
        for (SceneObject* o : m_destroyScratch) marked |= MarkDead(*o);
    }
    CompactLists();
    // Marks made by OnDestroy on things this sweep removes anyway must not outlive them.
    std::erase_if(m_destroyQueue, [](const SceneObject* o) { return o->m_dead; });
    std::erase_if(m_componentDestroyQueue, [](const Component* c) { return c->m_dead; });
    for (Component* c : m_componentDestroyScratch) {
        if (c->m_object->m_dead) continue;
        auto& list = c->m_object->m_components;
        auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
        for (auto& s : m_systems) s->ComponentRemoved(*c);
        HandleTable::Release(*c);
        list.erase(it);
    }
    for (SceneObject* o : m_destroyScratch) DeleteObject(*o);
    m_destroyScratch.clear();
    m_componentDestroyScratch.clear();
}

// --- Frame phases -----------------------------------------------------------------------------

// Every component in a hook list overrides the hook, so guessing Component's own empty hook as
// the target (what g++ does when it can) only adds a compare to each call.
#if defined(__GNUC__) && !defined(__clang__)
#define GB_NO_SPECULATIVE_DEVIRTUALIZATION [[gnu::optimize("no-devirtualize-speculatively")]]
#else
#define GB_NO_SPECULATIVE_DEVIRTUALIZATION  // clang does not guess targets this way
#endif
template <class Fn>
GB_NO_SPECULATIVE_DEVIRTUALIZATION void Scene::Dispatch(std::vector<Component*>& list, Fn&& fn) {
    // Components added during the pass join in the next one.
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        if (c->m_runnable) fn(*c);
    }
}

void Scene::RunFixedStep(float stepSeconds) {
    Dispatch(m_fixedUpdate, [](Component& c) { c.FixedUpdate(); });
    for (auto& s : m_systems) s->PhysicsStep(stepSeconds);
}

void Scene::RunUiEvents() {
    for (auto& s : m_systems) s->UiEvents();
}

void Scene::RunStartAndUpdate() {
    if (m_startsDue && !m_pendingStart.empty()) {
        m_startsDue = false;
        m_startScratch.swap(m_pendingStart);
        for (Component* c : m_startScratch) {
            if (c->m_started || c->m_dead) continue;
            if (c->m_enabled && c->m_object->m_activeInHierarchy) {
                c->m_started = true;
                c->RefreshRunnable();
                c->Start();
            } else {
                m_pendingStart.push_back(c);  // starts once enabled and active
            }
        }
        m_startScratch.clear();
    }
    m_inUpdatePass = true;
    Dispatch(m_update, [](Component& c) { c.Update(); });
    m_inUpdatePass = false;
    for (Component* c : m_updatingChanged) PlaceInUpdateList(*c);
    m_updatingChanged.clear();
}

void Scene::ScheduleCall(Component& owner, const OperationInfo& op, float seconds) {
    m_calls.push_back({Ref<Component>(owner), &op, m_services.time->time + seconds, Frame()});
}

void Scene::CancelCalls(const Component& owner, std::string_view operation) {
    for (auto& call : m_calls)
        if (call.owner.Get() == &owner && call.op && call.op->name == operation) call.op = nullptr;
}

bool Scene::HasCall(const Component& owner, std::string_view operation) const {
    return std::any_of(m_calls.begin(), m_calls.end(), [&](const DelayedCall& call) {
        return call.op && call.owner.Get() == &owner && call.op->name == operation;
    });
}

void Scene::RunDelayedCallsAndRoutines() {
    const int64_t frame = Frame();
    const double now = m_services.time->time;
    if (!m_calls.empty()) {
        const size_t count = m_calls.size();
        for (size_t i = 0; i < count; ++i) {
            if (!m_calls[i].op || m_calls[i].frame >= frame || now + kClockTolerance < m_calls[i].due) continue;
            const OperationInfo* op = std::exchange(m_calls[i].op, nullptr);
            Component* c = m_calls[i].owner.Get();
            // A call to a destroyed component, or one on an inactive object, is dropped.
            if (!c || !c->m_object->m_activeInHierarchy) continue;
            std::string error;
            if (!op->invoke(c->Class().self(c), {}, error))
                GetLog().Error("Invoke: " + c->Class().name + "." + op->name + " " + error);
        }
        std::erase_if(m_calls, [](const DelayedCall& call) { return call.op == nullptr; });
    }
    m_routines.ResumeDue(frame, now);
}

void Scene::RunLateUpdate() {
    Dispatch(m_lateUpdate, [](Component& c) { c.LateUpdate(); });
}

void Scene::RunRender() {
    for (auto& s : m_systems) s->Render();
}

bool Scene::RequestLoad(std::string_view sceneName) {
    if (!m_services.loader) {
        GetLog().Error("LoadScene: \"" + std::string(sceneName) + "\" cannot load: this scene runs without an engine");
        return false;
    }
    return m_services.loader->RequestSceneLoad(sceneName);
}

// --- Searches ---------------------------------------------------------------------------------

namespace {
void VisitAll(SceneObject& o, const std::function<void(SceneObject&)>& fn) {
    fn(o);
    for (SceneObject* c : o.Children()) VisitAll(*c, fn);
}
}  // namespace

void Scene::ForEachObject(const std::function<void(SceneObject&)>& fn) const {
    for (SceneObject* root : m_roots) VisitAll(*root, fn);
}

SceneObject* Scene::Find(std::string_view path) const {
    SceneObject* at = nullptr;
    size_t begin = 0;
    while (begin <= path.size()) {
        const size_t end = std::min(path.find('/', begin), path.size());
        const std::string_view part = path.substr(begin, end - begin);
        if (!at) {
            auto it = std::find_if(m_roots.begin(), m_roots.end(), [&](SceneObject* r) { return r->name == part; });
            at = it == m_roots.end() ? nullptr : *it;
        } else {
            at = at->FindChild(part);
        }
        if (!at || end == path.size()) return at;
        begin = end + 1;
    }
    return at;
}

SceneObject* Scene::FindWithTag(std::string_view tag) const {
    SceneObject* found = nullptr;
    ForEachObject([&](SceneObject& o) {
        if (!found && o.ActiveInHierarchy() && o.tag == tag) found = &o;
    });
    return found;
}

}  // namespace gb
