#pragma once
// The fight's physics as plain Bullet: a description of every collision object of a world (its
// shape, pose, motion, material, filter and sleep state) read from the engine's world, and a
// world built from that description by hand, as a program written straight against Bullet would
// build it. Stepped once per frame, it does the physics work of the engine's fight frame and
// nothing else, so the difference between the two is what the engine and the game add.
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace gb::bench {

enum class BareShapeKind : int { Box, Sphere, Capsule };

struct BareShapeLayout {
    BareShapeKind kind = BareShapeKind::Box;
    btVector3 halfExtents{0, 0, 0};  // box, margin included
    btScalar radius = 0;             // sphere, capsule
    btScalar halfHeight = 0;         // capsule, caps excluded
    int upAxis = 1;                  // capsule
    btScalar margin = 0;
};

struct BareChildLayout {
    btTransform local;
    BareShapeLayout shape;
};

struct BareObjectLayout {
    int id = -1;        // IdOf the object it was read from (in this process only)
    int revision = -1;  // RevisionOf it, then
    std::vector<int> ignoredWith;  // the ids of the objects the engine never lets it collide with
    bool rigid = false;
    bool compound = false;
    std::vector<BareChildLayout> children;  // a compound's children, or the one shape of its own
    btTransform pose;
    btScalar mass = 0;
    btVector3 inertia{0, 0, 0};
    btVector3 linearVelocity{0, 0, 0}, angularVelocity{0, 0, 0};
    btVector3 linearFactor{1, 1, 1}, angularFactor{1, 1, 1};
    btVector3 gravity{0, 0, 0};
    btScalar linearDamping = 0, angularDamping = 0;
    btScalar friction = 0, restitution = 0, rollingFriction = 0;
    btScalar linearSleep = 0, angularSleep = 0, deactivationTime = 0;
    int collisionFlags = 0, bodyFlags = 0, activation = 0;
    int group = -1, mask = -1;
};

struct BareWorldLayout {
    btVector3 gravity{0, -9.81f, 0};
    int manifoldPool = 4096, algorithmPool = 4096;
    std::vector<BareObjectLayout> objects;
    int unsupportedShapes = 0;  // shapes of a kind the description does not cover (left out)
};

// An object's identity from step to step: the id Bullet's broadphase gives each proxy it makes
// (an object taken out and put back gets a new one). Its address would not do: the engine makes
// new objects in the blocks of those it removed.
int IdOf(const btCollisionObject& object);
// How often a compound's children have changed (Bullet counts it); -1 for any other shape.
int RevisionOf(const btCollisionObject& object);

// Reads every object of `world` (after its latest step) into a description.
BareWorldLayout DescribeWorld(btDiscreteDynamicsWorld& world);
// Reads one object of `world` into `out`, reusing the room its lists have; returns the shapes of
// a kind the description does not cover.
int DescribeObject(btDiscreteDynamicsWorld& world, const btCollisionObject& object, BareObjectLayout& out);

// Writes or reads a description to or from a file (for the bare process of the memory check).
bool SaveLayout(const BareWorldLayout& layout, const std::filesystem::path& file);
bool LoadLayout(BareWorldLayout& layout, const std::filesystem::path& file);

// One object as a step's simulation found it (Bullet's pre-tick): after gravity and every force,
// motion and move the game put in for the step.
struct ObjectState {
    int id = -1;
    int layout = -1;  // into StepState::layouts: the object is new, or its compound changed
    btTransform pose;
    btVector3 linearVelocity{0, 0, 0}, angularVelocity{0, 0, 0};
    btVector3 force{0, 0, 0}, torque{0, 0, 0};
    int activation = 0;
    btScalar deactivationTime = 0;
};
struct StepState {
    std::vector<ObjectState> objects;
    // Descriptions of the objects made or reshaped since the last step (room made beforehand).
    std::vector<BareObjectLayout> layouts;
    int layoutCount = 0;
    int unfollowed = 0;  // objects made or reshaped that there was no room to describe
};

// The time a world spends in its simulation ticks: from the end of the tick's pre-tick callback
// to its end. The game's world and the bare copy are timed alike, so the two show whether Bullet
// itself runs slower inside the game's frame than on its own (its data pushed out of the caches
// by the frame's other work, say) or the difference lies in the frame's own work.
class TickClock {
public:
    // Bullet's pre-tick and post-tick callbacks for a world whose user info is the clock: the
    // clock is read with the instruction count paused.
    static void TickBegins(btDynamicsWorld* world, btScalar seconds);
    static void TickEnds(btDynamicsWorld* world, btScalar seconds);

    void Start() { m_start = std::chrono::steady_clock::now(); }
    void Stop() { m_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count(); }
    void Reset() { m_seconds = 0; }
    double Seconds() const { return m_seconds; }

private:
    std::chrono::steady_clock::time_point m_start;
    double m_seconds = 0;
};

// Records every object of a world at the start of each step's simulation, into lists sized
// beforehand: recording allocates nothing while the steps run, and its work is left out of an
// instruction count. A copy of the world that is given the same states takes the same steps.
class StepRecorder {
public:
    StepRecorder(btDiscreteDynamicsWorld& world, int steps);
    ~StepRecorder();
    StepRecorder(const StepRecorder&) = delete;
    StepRecorder& operator=(const StepRecorder&) = delete;

    // Records for a copy built from `copy`, which takes every recorded step: objects it does not
    // have yet, or whose compound has changed since, are described in the step that first has them.
    void Follow(const BareWorldLayout& copy);
    // Starts the list of steps anew.
    void Restart() {
        m_count = 0;
        m_seconds = 0;
        m_tick.Reset();
    }
    // The time spent recording since Restart, which the game's frames took no part in.
    double Seconds() const { return m_seconds; }
    // The time the world's simulation ticks took since Restart, the recording left out.
    double TickSeconds() const { return m_tick.Seconds(); }
    int Count() const { return m_count; }
    const StepState& Step(int index) const { return m_steps[static_cast<size_t>(index)]; }

private:
    static void PreTick(btDynamicsWorld* world, btScalar seconds);
    static void PostTick(btDynamicsWorld* world, btScalar seconds);
    void Record();

    btDiscreteDynamicsWorld& m_world;
    std::vector<StepState> m_steps;
    std::vector<int> m_revisions;  // by object id: as the copy has it, or kUnknown
    int m_count = 0;
    double m_seconds = 0;
    TickClock m_tick;
};

class BareWorld {
public:
    explicit BareWorld(const BareWorldLayout& layout);
    ~BareWorld();
    BareWorld(const BareWorld&) = delete;
    BareWorld& operator=(const BareWorld&) = delete;

    void Step(float seconds) { m_world->stepSimulation(seconds, 0); }
    // Puts a recorded step's states into the objects they were read from, so that the next Step
    // takes the step the recorded world took; gravity, which that step adds, comes off the force.
    // The copy also makes the objects the step describes, reshapes the compounds it describes
    // anew and takes out the objects the step no longer has, as the game did. Returns the seconds
    // those changes took: a program of its own would spend them in its frame, as the game spends
    // its structural pass in its own, so they are the copy's work. Called with the instruction
    // count paused, it counts them too; the states put in are neither.
    double Apply(const StepState& state);
    int Objects() const { return m_world->getNumCollisionObjects(); }
    // The time the copy's simulation ticks took since the last call, timed as the recorder times
    // the game's.
    double TakeTickSeconds() {
        const double seconds = m_tick.Seconds();
        m_tick.Reset();
        return seconds;
    }
    // The sum of every body's height: read after the steps, so that nothing can be skipped.
    double HeightSum() const;

private:
    struct Entry {
        std::unique_ptr<btCollisionObject> object;
        std::vector<std::unique_ptr<btCollisionShape>> shapes;  // the compound last
        std::vector<int> ignoredWith;
        long long seen = 0;  // the last Apply that had it
    };
    Entry* Find(int id);
    Entry& Make(const BareObjectLayout& layout);
    void Ignore(int id, const std::vector<int>& ids);
    void Reshape(Entry& entry, const BareObjectLayout& layout);
    void Remove(int id);

    std::unique_ptr<btDefaultCollisionConfiguration> m_configuration;
    std::unique_ptr<btCollisionDispatcher> m_dispatcher;
    std::unique_ptr<btDbvtBroadphase> m_broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_solver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_world;
    std::unordered_map<int, Entry> m_entries;  // by the id of the object each was read from
    std::vector<int> m_gone;
    long long m_applied = 0;
    TickClock m_tick;
};

}  // namespace gb::bench
