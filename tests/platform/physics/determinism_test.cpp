// The same scene and input give the same positions bit for bit: in two fresh worlds of one
// process, and in two runs of the game's binary.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/platform/physics/physics_test_support.hpp"

namespace gb::test::physics {
namespace {

// FNV-1a over the bytes of every object's world pose and body motion, in hierarchy order, and
// over the order of the callbacks.
class StateHash {
public:
    // Folds each byte in by xor, then multiplies, so both the bytes and the order of the calls
    // shape the result. The unsigned product wraps around, which is well defined.
    void Add(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) m_value = (m_value ^ bytes[i]) * 1099511628211ull;
    }
    // Hashes the value's own memory, so one differing bit counts, even 0.0 against -0.0. Use it
    // for plain values without padding; a string's object bytes hold pointers, so text goes
    // through the overload above.
    template <class T>
    void Add(const T& value) {
        Add(&value, sizeof value);
    }
    uint64_t Value() const { return m_value; }

private:
    uint64_t m_value = 14695981039346656037ull;
};

// Logs every contact-begin and trigger-enter it hears, by the other side's object name.
class EventLog : public Component {
public:
    // A ball named Drop3 touching the ground appends "C:Drop3<Ground;" when the ball hears it and
    // "C:Ground<Drop3;" when the ground does.
    void OnCollisionEnter(const Collision& c) override { events += "C:" + Object().name + "<" + c.object->name + ";"; }
    void OnTriggerEnter(Collider& other) override { events += "T:" + Object().name + "<" + other.Object().name + ";"; }
    // One string shared by every EventLog, so it keeps the order of callbacks across objects. It
    // outlives a scene, which is why RunScenario clears it first.
    static inline std::string events;
};

// Boxes and balls dropped in a heap, two compound vehicles pushed at each other, a trigger, and a
// section cut loose halfway.
uint64_t RunScenario() {
    EventLog::events.clear();
    PhysicsScene s;
    s.Ground().AddComponent<EventLog>();
    // Centred at y = 0.25 and half a unit high, the trigger fills y = 0 to 0.5, and its 3 by 3
    // footprint lies under the whole grid of drops.
    SceneObject& lava = s.Object("Lava", {0, 0.25f, 0});
    s.Box(lava, {3, 0.5f, 3}).isTrigger = true;
    lava.AddComponent<EventLog>();
    for (int i = 0; i < 20; ++i) {
        // A grid of five columns and four rows, each object 0.9 above the last. For i = 7: column
        // 2 gives x = 0, row 1 gives z = -0.3, and the height is 8.3.
        const float x = static_cast<float>(i % 5) * 0.7f - 1.4f, z = static_cast<float>(i / 5) * 0.6f - 0.9f;
        SceneObject& o = s.Object("Drop" + std::to_string(i), {x, 2.0f + 0.9f * static_cast<float>(i), z});
        o.SetEulerAngles({static_cast<float>(i * 17), static_cast<float>(i * 31), 0});
        if (i % 3 == 0) o.AddComponent<SphereCollider>().radius = 0.35f;
        else s.Box(o, {0.6f, 0.5f, 0.7f});
        s.Body(o, 0.5f + 0.1f * static_cast<float>(i));
        o.AddComponent<EventLog>();
    }
    SceneObject* holders[2];
    for (int v = 0; v < 2; ++v) {
        const float side = v == 0 ? -1.0f : 1.0f;
        SceneObject& holder = s.Object(v == 0 ? "Player" : "Enemy", {side * 6, 0.6f, 0});
        for (int k = 0; k < 6; ++k) {
            // Three columns and two rows, since k / 3 is integer division: k = 4 sits at (1, 1, 0)
            // from the holder. The holder's position is added because Object() sets a world
            // position.
            const Vec3 at = holder.Position() + Vec3(static_cast<float>(k % 3), static_cast<float>(k / 3), 0);
            SceneObject& section = s.Object("Section" + std::to_string(k), at, &holder);
            s.Box(section);
            section.AddComponent<EventLog>();
        }
        auto& body = s.Body(holder, 3);
        // Leaves the vehicles movement in x and y and rotation about z, so they stay in one plane
        // and meet head on.
        body.freezePosition = {false, false, true};
        body.freezeRotation = {true, true, false};
        holders[v] = &holder;
    }

    StateHash hash;
    for (int step = 0; step < 400; ++step) {
        // Forces are given again before every step. The uneven 40 and -35 keep the meeting from
        // being symmetrical.
        holders[0]->GetComponent<PhysicsBody>()->AddForce({40, 0, 0});
        holders[1]->GetComponent<PhysicsBody>()->AddForce({-35, 0, 0});
        if (step == 200) {
            // The sections are the holder's only children, added in order, so Child(4) is
            // Section4. It leaves the parent before it gets a body of its own, and the torque
            // turns it about x, an axis frozen on the vehicle.
            SceneObject& cut = *holders[0]->Child(4);
            cut.SetParent(nullptr);
            cut.AddComponent<PhysicsBody>().AddTorque({25, 0, 0});
        }
        s.Step();
    }
    s.scene->ForEachObject([&](SceneObject& o) {
        hash.Add(o.Position());
        hash.Add(o.Rotation());
        if (auto* body = o.GetComponent<PhysicsBody>()) {
            hash.Add(body->velocity.Get());
            hash.Add(body->angularVelocity.Get());
        }
    });
    // Hashes the characters of the log, so two runs ending in equal poses still differ if their
    // callbacks came in another order.
    hash.Add(EventLog::events.data(), EventLog::events.size());
    return hash.Value();
}

TEST(PhysicsDeterminism, TwoFreshWorldsGiveTheSameBits) {
    const uint64_t first = RunScenario();
    // Copied now, because the second run clears the shared log.
    const std::string firstEvents = EventLog::events;
    const uint64_t second = RunScenario();
    EXPECT_EQ(first, second) << std::hex << first << " then " << second;
    EXPECT_EQ(firstEvents, EventLog::events);
    // These three searches check the scenario itself: two runs in which nothing met would also be
    // equal.
    EXPECT_NE(firstEvents.find("T:Lava<"), std::string::npos) << "the scenario reaches the trigger";
    EXPECT_NE(firstEvents.find("<Enemy;"), std::string::npos) << "the vehicles meet";
    EXPECT_NE(firstEvents.find("<Section4;"), std::string::npos) << "the cut section lands on something";
}

// A file that can't be opened gives an empty string, which the caller has to check for.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the level through `gridbrawl sim` and returns the dump of its last frame.
std::string SimDump(const std::string& tag) {
    // The tag gives each run its own data directory and dump file, so the second run doesn't share
    // the first one's files.
    const std::string dir = ::testing::TempDir();
    const std::string dump = dir + "physics-dump-" + tag + ".json";
    // Frames count from 0, so frame 239 is the last of 240. The program's output is discarded; a
    // failure shows the command instead, ready to be run by hand.
    const std::string command = std::string("'") + GB_BINARY + "' sim --level '" + GB_SOURCE_DIR +
                                "/tests/platform/physics/physics_level.json' --frames 240 --quiet --data-dir '" + dir +
                                "physics-data-" + tag + "' --dump '" + dump + "' --dump-frame 239 > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << command;
    return ReadFile(dump);
}

TEST(PhysicsDeterminism, TwoRunsOfTheBinaryDumpTheSameState) {
    const std::string first = SimDump("a");
    const std::string second = SimDump("b");
    // Two missing dumps would compare equal, and parsing an empty text would throw, so this check
    // stops the test first.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    const Json dump = Json::parse(first);
    // The height check sits inside a loop that skips other names; without this flag a dump with no
    // ball would pass.
    bool sawBall = false;
    for (const Json& o : dump["objects"]) {
        if (o["name"] != "Ball") continue;
        sawBall = true;
        EXPECT_NEAR(o["position"][1].get<float>(), 0.4f, 0.02f);
    }
    EXPECT_TRUE(sawBall);
}

}  // namespace
}  // namespace gb::test::physics
