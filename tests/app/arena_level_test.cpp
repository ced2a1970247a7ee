// The shipped level's fight as its data lays it out: opponents the weapons can see and the
// structural filter keeps whole, weapon parts that carry their weapons, the ground the arrows stick
// in, lava at both ends, and a damage display on both vehicles. Read from the level file itself,
// so a designer's edit that breaks one of these rules fails here and says where.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace gb::testing {
namespace {

using nlohmann::json;

// A missing or malformed file makes json::parse throw, which fails the calling test.
json Level() {
    std::ifstream in(std::string(GB_SOURCE_DIR) + "/content/levels/arena.json");
    return json::parse(in);
}

// Returns the first match as a pointer into `object`, so it is valid only while that json lives.
// An object without components gives null, as does one that has none of this type.
const json* Component(const json& object, const std::string& type) {
    if (object.contains("components"))
        for (const auto& c : object["components"])
            if (c["type"] == type) return &c;
    return nullptr;
}

// True when `object` or anything below it carries `type`.
bool Carries(const json& object, const std::string& type) {
    if (Component(object, type)) return true;
    if (object.contains("children"))
        for (const auto& child : object["children"])
            if (Carries(child, type)) return true;
    return false;
}

// On the 0.5-unit grid this joins only sections side by side: those are 0.5 apart, while diagonal
// neighbours are about 0.707 apart and just miss it.
constexpr float kJoiningDistance = 0.7f;  // the referee's default
const std::set<std::string> kWeapons = {"ArrowFire", "OnBoxingGlove", "OnMace", "FireFlameThrower"};

TEST(ArenaLevelData, EveryOpponentIsAWholeArmedVehicleTheWeaponsCanSee) {
    const json level = Level();
    // The lambda names its return type so that it hands back a reference into `level` and not a
    // copy. Without an EnemyManager it throws, since nothing below could be checked.
    const auto& manager = [&]() -> const json& {
        for (const auto& o : level["objects"])
            if (Component(o, "EnemyManager")) return *Component(o, "EnemyManager");
        throw std::runtime_error("no EnemyManager");
    }();
    ASSERT_GE(level["enemies"].size(), 3u);
    EXPECT_EQ(manager["DifferentEnemys"].size(), level["enemies"].size()) << "every design is in the draw";
    bool brute = false;
    for (const auto& ref : manager["DifferentEnemys"]) {
        // Drops the "enemy:" prefix, leaving the key into the level's enemies.
        const std::string id = ref.get<std::string>().substr(std::string("enemy:").size());
        SCOPED_TRACE(id);
        // Nine characters is the length of "template:", leaving the key into the level's
        // templates.
        const std::string tname = level["enemies"][id]["EnemyObjectPrefab"].get<std::string>().substr(9);
        const json& vehicle = level["templates"][tname];
        EXPECT_EQ(vehicle["tag"], "Player") << "a probe reports the root: its tag lets the weapons strike";
        for (const char* type : {"BasicAi", "BuildFiltering", "PhysicsBody", "VisualHealthSubtract"})
            EXPECT_NE(Component(vehicle, type), nullptr) << type;
        // Gathered over all designs and checked after the loop, because one of them is enough. A
        // missing flag counts as false.
        brute = brute || Component(vehicle, "BasicAi")->value("c_ContainsBruteForceWeapon", false);

        const json& sections = vehicle["children"];
        int cores = 0, wheels = 0, weapons = 0;
        std::vector<std::pair<float, float>> at;
        size_t core = 0;
        for (size_t i = 0; i < sections.size(); ++i) {
            const json& s = sections[i];
            SCOPED_TRACE(s["name"].get<std::string>());
            EXPECT_EQ(Component(s, "PhysicsBody"), nullptr) << "a section's own body would swallow a shove";
            // Stops the test here, as the health is dereferenced next.
            ASSERT_NE(Component(s, "Health"), nullptr);
            const json& health = *Component(s, "Health");
            if (health.value("c_isPlayerSection", false)) {
                ++cores;
                // Remembers which section the joining check starts from. The count below expects
                // exactly one core, so that start is unambiguous.
                core = i;
                EXPECT_TRUE(health.value("c_isAi", false));
                EXPECT_EQ(s["tag"], "Player");
            } else {
                EXPECT_TRUE(s["tag"] == "Destroyable" || s["tag"] == "InBuildWeapon") << s["tag"];
            }
            // Adds 1 when the section or anything below it carries wheels, however many there are.
            // The weapons are counted per kind, so a section with two kinds adds 2.
            wheels += Carries(s, "OnWheels");
            for (const auto& w : kWeapons) weapons += Carries(s, w);
            at.emplace_back(s["position"][0].get<float>(), s["position"][1].get<float>());
            // Doubling turns grid positions into whole numbers: 1.5 becomes 3 and passes, while
            // 1.3 becomes 2.6, which is 0.4 from the nearest whole number, and fails.
            for (float v : {at.back().first, at.back().second})
                EXPECT_NEAR(v * 2, std::round(v * 2), 1e-4f) << "on the 0.5-unit grid";
        }
        EXPECT_EQ(cores, 1);
        EXPECT_GE(wheels, 1);
        EXPECT_GE(weapons, 1);
        // Every section joined to the core by the filter's own rule, as it will be on the first pass.
        std::vector<bool> joined(at.size(), false);
        joined[core] = true;
        // Spreads from the core to neighbours, then to theirs, until a full pass adds none. A
        // section joins once and never leaves, so the loop ends. With sections at 0, 0.5 and 1.0
        // and the core at 0, the third joins through the second.
        for (bool grew = true; grew;) {
            grew = false;
            for (size_t a = 0; a < at.size(); ++a)
                for (size_t b = 0; b < at.size(); ++b)
                    if (joined[a] && !joined[b] &&
                        std::hypot(at[a].first - at[b].first, at[a].second - at[b].second) < kJoiningDistance)
                        joined[b] = grew = true;
        }
        // Any section the spread never reached is named in the failure.
        for (size_t i = 0; i < at.size(); ++i) EXPECT_TRUE(joined[i]) << sections[i]["name"] << " would be cut loose";
    }
    EXPECT_TRUE(brute) << "one design carries a brute-force weapon";
}

TEST(ArenaLevelData, WeaponPartsCarryTheirWeaponsMountedAndTheArenaItsGroundAndLava) {
    const json level = Level();
    std::set<std::string> found;
    for (const auto& [id, item] : level["items"].items()) {
        const json& part = level["templates"][item["ObjectPrefab"].get<std::string>().substr(9)];
        for (const auto& w : kWeapons)
            if (Carries(part, w)) {
                // A set, so several items may carry the same weapon kind; the comparison after the
                // loop asks that each kind in kWeapons is found at least once.
                found.insert(w);
                EXPECT_EQ(part["tag"], "InBuildWeapon") << id;
                EXPECT_TRUE(Carries(part, "ParticleEffect")) << id << ": its fire or sparks";
            }
    }
    EXPECT_EQ(found, kWeapons);
    EXPECT_TRUE(Component(level["templates"]["player_vehicle"], "VisualHealthSubtract"));

    int lava = 0;
    // Both start at 0, the middle, so strips on one side only cannot pass: lava at 5 and 9 would
    // leave `left` at 0 and fail the strict comparison.
    float left = 0, right = 0;
    bool ground = false;
    for (const auto& o : level["objects"]) {
        // The tag and the collider must be on the same object; an object without a tag reads as an
        // empty one.
        ground = ground || (o.value("tag", "") == "Ground" && Component(o, "BoxCollider"));
        if (Component(o, "LavaCollision")) {
            ++lava;
            left = std::min(left, o["position"][0].get<float>());
            right = std::max(right, o["position"][0].get<float>());
        }
    }
    EXPECT_TRUE(ground);
    EXPECT_EQ(lava, 2);
    EXPECT_LT(left, 0) << "one at each end";
    EXPECT_GT(right, 0);
}

}  // namespace
}  // namespace gb::testing
