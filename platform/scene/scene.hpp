#pragma once
// Scene: owns the objects of one loaded level, runs the lifecycle hooks in frame order, defers
// destruction to the end of the frame and holds the scene's routines and delayed calls.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/scene/load_context.hpp"
#include "platform/routine/routine_scheduler.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/scene_object.hpp"

namespace gb {

class ClassInfo;
struct OperationInfo;
class ObjectTemplate;

// Whoever runs scenes (the engine) and can build the active one afresh: a scene asks it for a
// reload and never sees more of it, so the scene does not depend on what runs it.
class SceneLoader {
public:
    virtual ~SceneLoader() = default;
    // Asks for the named scene to be loaded afresh at the end of this frame; false (with an error
    // logged) when it cannot be.
    virtual bool RequestSceneLoad(std::string_view name) = 0;
};

// What the engine lends every scene: the services and the clock.
struct Services {
    Log* log = nullptr;
    SettingsStore* store = nullptr;
    Analytics* analytics = nullptr;
    Random* random = nullptr;
    Input* input = nullptr;
    GameTime* time = nullptr;
    SceneLoader* loader = nullptr; // for scene reloads; null in scenes run without an engine
    uint64_t* nextUid = nullptr;   // object creation numbers run on across scene loads
};

// Engine subsystems that live with a scene (physics world, UI event system, renderer) plug in
// here and are called at their place in the frame.
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    virtual void PhysicsStep(float /*stepSeconds*/) {}
    virtual void UiEvents() {}
    virtual void Render() {}
    // An object is about to be removed (its components still exist).
    virtual void ObjectRemoved(SceneObject&) {}
    // An object got a new parent, or a component was added or switched on or off.
    virtual void HierarchyChanged(SceneObject&) {}
    virtual void ComponentChanged(Component&) {}
    // A component is about to be removed from an object that stays.
    virtual void ComponentRemoved(Component&) {}
    // The object's local transform was written (which moves its descendants too). Reported on
    // the first write after the object's report was last taken (SceneObject::TakeTransformReport),
    // so that a system hears of each moved object once however often code moves it.
    virtual void TransformChanged(SceneObject&) {}
    // The object became active or inactive in the hierarchy, and with it its descendants.
    virtual void ActivationChanged(SceneObject&) {}
};

// Thrown when making objects would take the scene past Scene::kMaxLiveObjects: the run stops
// with the message instead of growing until the machine runs out of memory.
class SceneLimitExceeded : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Scene {
public:
    // Live objects one scene holds at most: far above any real level, far below what exhausts
    // memory. Level data with more objects in one tree is refused at load.
    static constexpr size_t kMaxLiveObjects = 100'000;

    Scene(std::string name, const Services& services);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& Name() const { return m_name; }
    const Services& GetServices() const { return m_services; }
    Log& GetLog() const { return *m_services.log; }
    const GameTime& Time() const { return *m_services.time; }
    int64_t Frame() const;

    // Objects made in code. During a batch (a level load, an instantiate) Awake waits for the
    // end of the batch, so that every object exists before any Awake runs.
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    void BeginBatch() { ++m_batchDepth; }
    void EndBatch();

    // Instantiates a template tree; Awake runs inside this call, Start before the first Update.
    SceneObject& Instantiate(const ObjectTemplate& tmpl, Vec3 position, Quat rotation, SceneObject* parent = nullptr);
    // The same with the template's own root position and rotation (under the parent, if any).
    SceneObject& Instantiate(const ObjectTemplate& tmpl, SceneObject* parent = nullptr);

    // Marks the object (with its children and components) for removal at the end of this frame,
    // or after `seconds` of scaled time.
    void Destroy(SceneObject& object);
    void Destroy(SceneObject& object, float seconds);
    void Destroy(Component& component);

    std::span<SceneObject* const> Roots() const { return m_roots; }
    // Every object, depth first in hierarchy order.
    void ForEachObject(const std::function<void(SceneObject&)>& fn) const;
    SceneObject* Find(std::string_view path) const;  // "Canvas/StartScreen"
    SceneObject* FindWithTag(std::string_view tag) const;
    size_t ObjectCount() const { return m_objects.size(); }

    // Every component of the type on active objects, in hierarchy order.
    template <class T>
    std::vector<T*> FindAll() const;
    template <class T>
    T* FindFirst() const;

    // Systems.
    template <class T>
    T* System() const;
    void AddSystem(std::unique_ptr<SceneSystem> system) { m_systems.push_back(std::move(system)); }

    // Asks the engine to load the named scene afresh at the end of this frame (the active scene is
    // the only one a level has). False, with an error logged, when it cannot.
    bool RequestLoad(std::string_view sceneName);

    // Frame phases, called by the engine in frame order.
    void RunFixedStep(float stepSeconds);
    void RunUiEvents();
    void RunStartAndUpdate();
    void RunDelayedCallsAndRoutines();
    void RunLateUpdate();
    void RunRender();
    void RunEndOfFrame();

    // Makes room, in every list play adds to and in the block pools, for twice what the scene
    // holds now: the level's load does it, and so does the game when a fight begins with what
    // it built, so that the objects and components play makes do not go to the heap.
    void ReserveForPlay();

    RoutineScheduler& Routines() { return m_routines; }
    void ScheduleCall(Component& owner, const OperationInfo& op, float seconds);
    void CancelCalls(const Component& owner, std::string_view operation);
    bool HasCall(const Component& owner, std::string_view operation) const;

    // Ids of the scene's level-data objects, by prototype index, for references from templates.
    const SceneDataRefs& DataObjects() const { return m_dataObjects; }

    // Called by SceneObject and Component.
    void ComponentAdded(Component& c);
    void ActivationChanged(SceneObject& root, bool nowActive);
    void ComponentEnabledChanged(Component& c);
    void UpdatingChanged(Component& c);
    void HierarchyChanged(SceneObject& object);

    // Builds the level's own objects from its scene data (a batch: every Awake after all exist).
    void LoadData(const ObjectTemplate& sceneData);

private:
    friend class SceneObject;
    struct DelayedCall {
        Ref<Component> owner;
        const OperationInfo* op;
        double due;
        int64_t frame;
    };
    struct DelayedDestroy {
        Ref<SceneObject> object;
        double due;
    };

    void AwakeOrQueue(Component& c);
    void RunAwake(Component& c);
    void AwakeSubtree(SceneObject& object);
    void StopSubtreeRoutines(SceneObject& object);
    void AddToHookLists(Component& c);
    // Throws SceneLimitExceeded when `count` more objects would pass the limit.
    void CheckRoomFor(size_t count, std::string_view doing, std::string_view name) const;
    void BuildTree(const ObjectTemplate& tmpl, SceneObject* parent, std::vector<SceneObject*>& made);
    static constexpr size_t kPlayHeadroom = 256;
    static constexpr size_t kSpareLists = 256, kSpareListRoom = 8, kRoomySpares = 32, kRoomyListRoom = 64;
    void RemapTree(const ObjectTemplate& tmpl, const std::vector<SceneObject*>& made);
    void RunDelayedDestroys();
    // Run OnDestroy and stop routines for what is not dead yet; true when anything was.
    bool MarkDead(SceneObject& object);
    bool MarkDead(Component& c);
    void DeleteObject(SceneObject& object);
    std::vector<SceneObject*> TakeMadeList();
    void GiveBackMadeList(std::vector<SceneObject*>& made);
    void CompactLists();
    template <class Fn>
    void Dispatch(std::vector<Component*>& list, Fn&& fn);
    void PlaceInUpdateList(Component& c);

    std::string m_name;
    Services m_services;
    uint64_t m_localUid = 1;
    int m_batchDepth = 0;
    std::vector<std::unique_ptr<SceneObject>> m_objects;  // owner; order carries no meaning
    std::vector<SceneObject*> m_roots;
    // The emptied lists of deleted objects, handed to the next objects made, so that objects
    // made during play reuse their blocks instead of the heap's.
    std::vector<std::vector<std::unique_ptr<Component>>> m_spareComponentLists;
    std::vector<std::vector<SceneObject*>> m_spareChildLists;
    std::vector<SceneObject*> m_madeScratch;  // Instantiate's and LoadData's list of made objects
    std::vector<Component*> m_pendingAwake;
    std::vector<Component*> m_pendingStart;
    std::vector<Component*> m_startScratch;
    // Whether a component waiting to start may have become able to since the last start pass:
    // one joined the list, or a component was enabled or an object's activation changed. A list
    // of components waiting on disabled or inactive objects is not looked through every frame.
    bool m_startsDue = false;
    // The hook lists, each in the order components joined the scene. The Update list holds only
    // the components that are updating (Component::SetUpdating); changes asked for during its
    // pass wait in m_updatingChanged until the pass is over.
    std::vector<Component*> m_update, m_lateUpdate, m_fixedUpdate;
    std::vector<Component*> m_updatingChanged;
    bool m_inUpdatePass = false;
    uint32_t m_joined = 0;
    std::vector<SceneObject*> m_destroyQueue, m_destroyScratch;
    std::vector<Component*> m_componentDestroyQueue, m_componentDestroyScratch;
    std::vector<DelayedDestroy> m_delayedDestroys;
    std::vector<DelayedCall> m_calls;
    SceneDataRefs m_dataObjects;
    RoutineScheduler m_routines;
    std::vector<std::unique_ptr<SceneSystem>> m_systems;
};

template <class T>
std::vector<T*> Scene::FindAll() const {
    std::vector<T*> out;
    for (SceneObject* root : m_roots) {
        auto found = root->GetComponentsInChildren<T>(false);
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

template <class T>
T* Scene::FindFirst() const {
    for (SceneObject* root : m_roots)
        if (T* t = root->GetComponentInChildren<T>(false)) return t;
    return nullptr;
}

// A final class is found by its exact type, a compare where a cast walks the class tree;
// components look a system up every step.
template <class T>
T* Scene::System() const {
    for (const auto& s : m_systems) {
        if constexpr (std::is_final_v<T>) {
            const SceneSystem& system = *s;  // named: clang warns of a dereference inside typeid
            if (typeid(system) == typeid(T)) return static_cast<T*>(s.get());
        } else if (auto* t = dynamic_cast<T*>(s.get())) {
            return t;
        }
    }
    return nullptr;
}

}  // namespace gb

#include "platform/scene/class_registry.hpp"

namespace gb {

template <class T>
T& SceneObject::AddComponent() {
    auto component = std::make_unique<T>();
    T& ref = *component;
    AddComponent(std::move(component), ClassOf<T>());
    return ref;
}

}  // namespace gb
