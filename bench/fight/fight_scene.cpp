#include "bench/fight/fight_scene.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "combat/health.hpp"
#include "combat/on_arrow.hpp"
#include "driving/camera_follow.hpp"
#include "flow/game_manager.hpp"
#include "platform/physics/physics_body.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/camera.hpp"
#include "platform/scene/json.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/scene_object.hpp"
#include "vehicle/build_player.hpp"
#include "vehicle/perspective_switcher.hpp"

namespace gb::bench {

namespace {

constexpr float kTile = 0.5f;          // the build grid's tile, and so a section's pitch
constexpr float kGroundTop = -0.3f;    // the shipped ground's upper face
constexpr float kGap = 0.35f;          // between each vehicle's front and the middle
constexpr float kEndless = 1e9f;       // health no run uses up
constexpr float kBlendSeconds = 1000;  // a projection blend that lasts the whole run
constexpr Vec3 kFlightVelocity{0.05f, 28, 0};
constexpr int kSettleFrames = 400;

// The damage display the level gives its player's vehicle, for the bench's opponent holder.
Json DamageDisplay(const Json& templates) {
    for (const Json& c : templates.at("player_vehicle").at("components"))
        if (c.value("type", "") == "VisualHealthSubtract") return c;
    throw std::runtime_error("fight bench: the level's player vehicle shows no damage numbers");
}

Json OpponentTemplate(const Json& templates) {
    Json opponent = Json::parse(R"({"name": "BenchOpponent", "position": [2, 0.5, 0], "rotation": [0, 180, 0],
      "components": [
        {"type": "PhysicsBody", "mass": 4, "freezePosition": [false, false, true], "freezeRotation": [true, true, false]},
        {"type": "BasicAi", "ChanceOfMirroringPlayer": 50, "ChanceOfRandomMovement": 80, "ForwardForce": 300,
         "MinimunDecisionTime": 0.6, "MaximumDecisionTime": 1.2, "MinRandomForce": 500, "MaxRandomForce": 900,
         "c_MaxDistanceFromSpawn": 3},
        {"type": "BuildFiltering"}, {"type": "WheelController"}]})");
    opponent["components"].push_back(DamageDisplay(templates));
    return opponent;
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return text.str();
}

// Section kinds by slot: weapons down the front column and then back along the top row, the
// core in the middle behind them, wheels along the bottom, blocks elsewhere. Slots fill from the
// front backwards. Vehicles are wider than tall, so that they seldom tip over.
const char* const kWeapons[] = {"crossbow_section", "boxing_glove_section", "mace_section", "flamethrower_section"};

struct Slot {
    int column, row;
    const char* templateName;
};

std::vector<Slot> Layout(int sections, int rows, int columns) {
    std::vector<Slot> order;
    for (int c = columns - 1; c >= 0; --c)
        for (int r = rows - 1; r >= 0; --r) order.push_back({c, r, nullptr});
    // Front column first, then the top row backwards.
    std::stable_partition(order.begin(), order.end(),
                          [&](const Slot& s) { return s.column == columns - 1 || s.row == rows - 1; });
    std::stable_partition(order.begin(), order.end(), [&](const Slot& s) { return s.column == columns - 1; });
    int weapon = 0;
    for (Slot& s : order)
        if (weapon < 4) s.templateName = kWeapons[weapon++];
    const int coreColumn = std::max(0, columns - 2), coreRow = rows / 2;
    for (Slot& s : order) {
        if (s.templateName) continue;
        if (s.column == coreColumn && s.row == coreRow) s.templateName = "core_section";
        else s.templateName = s.row == 0 ? "wheel_section" : "small_block_section";
    }
    // The core always, however few the sections.
    std::stable_partition(order.begin(), order.end(), [](const Slot& s) {
        return s.templateName != std::string_view("small_block_section") && s.templateName != std::string_view("wheel_section");
    });
    order.resize(static_cast<size_t>(sections));
    return order;
}

void MakeEndless(SceneObject& section) {
    for (Health* health : section.GetComponentsInChildren<Health>(true)) health->CurrentHealth = kEndless;
}

}  // namespace

std::filesystem::path ShippedLevelFile() { return std::filesystem::path(GB_CONTENT_DIR) / "levels" / "arena.json"; }

std::shared_ptr<const LevelData> FightLevel() {
    Json level = Json::parse(ReadFile(ShippedLevelFile()));
    Json& templates = level["templates"];
    templates["bench_opponent"] = OpponentTemplate(templates);
    for (auto& [id, record] : level["enemies"].items()) {
        record["EnemyObjectPrefab"] = "template:bench_opponent";
        record["InheritLocationFromPrefab"] = true;
    }
    LevelLoadResult loaded = LoadLevelText(level.dump(), "arena.json (fight bench)", ShippedLevelFile().parent_path());
    if (!loaded.level) {
        std::string all;
        for (const auto& e : loaded.errors) all += e + "\n";
        throw std::runtime_error(all);
    }
    return std::shared_ptr<const LevelData>(std::move(loaded.level));
}

FightScene::FightScene(FightSize size) : m_size(size), m_level(FightLevel()) {
    m_rows = size.sections <= 10 ? 2 : size.sections <= 20 ? 3 : 4;
    m_columns = (size.sections + m_rows - 1) / m_rows;
    m_engine = std::make_unique<Engine>(m_level, nullptr);
    // GB_FIGHT_BENCH_LOG=1 shows the fight's log on stderr, to see that every weapon hits.
    if (std::getenv("GB_FIGHT_BENCH_LOG"))
        m_engine->GetLog().SetSink([](const LogLine& line) {
            std::fprintf(stderr, "%lld %s\n", static_cast<long long>(line.frame), line.text.c_str());
        });
    m_engine->LoadFirstScene();
    for (int i = 0; i < 5; ++i) Frame();
    BuildPlayerVehicle();
    SceneObject* opponent = m_engine->CurrentScene().Find("BenchOpponent");
    if (!m_player || !opponent) throw std::runtime_error("fight bench: no vehicle holders");
    m_opponent = *opponent;
    AddSections(*m_player);
    AddSections(*m_opponent);
    AddFallenParts();
    AddArrows();
    // The game makes room for play when its fight begins (BuildPlayer::BuildPlayerVehicle); the
    // bench's fight begins with more, added here, and makes room for it the same way.
    m_engine->CurrentScene().ReserveForPlay();
    // The camera moves to the fight pose and hands over to the follow camera meanwhile.
    for (int i = 0; i < 90; ++i) Frame();
    FollowWithCamera();
    for (int i = 0; i < kSettleFrames; ++i) Frame();
    if (std::getenv("GB_FIGHT_BENCH_LOG"))
        for (const auto& v : {m_player, m_opponent}) {
            const Vec3 p = v->Position(), e = v->EulerAngles();
            std::fprintf(stderr, "vehicle %s at (%.2f %.2f %.2f) turned (%.0f %.0f %.0f)\n", v->name.c_str(), p.x, p.y, p.z, e.x, e.y, e.z);
        }
}

// The level's own assembly with nothing on the grid: the empty holder, the camera's move to the
// fight and the switch to driving. The sections are added to the holder afterwards.
void FightScene::BuildPlayerVehicle() {
    auto* assembly = m_engine->CurrentScene().FindFirst<BuildPlayer>();
    if (!assembly) return;
    assembly->BuildPlayerVehicle();
    m_player = assembly->m_BuildHolder;
}

void FightScene::AddSections(SceneObject& holder) {
    Scene& scene = m_engine->CurrentScene();
    const float halfWidth = 0.5f * kTile * static_cast<float>(m_columns);
    const float side = &holder == m_player.Get() ? -1.0f : 1.0f;
    const float centreY = kGroundTop + 0.5f * kTile + 0.02f + 0.5f * kTile * static_cast<float>(m_rows - 1);
    holder.SetPosition({side * (kGap + halfWidth), centreY, 0});
    for (const Slot& slot : Layout(m_size.sections, m_rows, m_columns)) {
        const Vec3 local{(static_cast<float>(slot.column) - 0.5f * static_cast<float>(m_columns - 1)) * kTile,
                         (static_cast<float>(slot.row) - 0.5f * static_cast<float>(m_rows - 1)) * kTile, 0};
        const ObjectTemplate* tmpl = m_level->FindTemplate(slot.templateName);
        if (!tmpl) throw std::runtime_error(std::string("fight bench: no template ") + slot.templateName);
        SceneObject& section = scene.Instantiate(*tmpl, holder.TransformPoint(local), holder.Rotation());
        section.SetParent(&holder, true);
    }
    MakeEndless(holder);  // with whatever the level's assembly put there
}

// Blocks shed earlier in the fight, lying on the ground beside the track.
void FightScene::AddFallenParts() {
    Scene& scene = m_engine->CurrentScene();
    const ObjectTemplate* block = m_level->FindTemplate("small_block_section");
    const int count = std::max(2, m_size.sections / 2);
    for (int i = 0; i < count; ++i) {
        const Vec3 at{-4.5f + 0.7f * static_cast<float>(i % 13), kGroundTop + 0.2f, 1.2f + 0.7f * static_cast<float>(i / 13)};
        SceneObject& part = scene.Instantiate(*block, at, kIdentityQuat);
        part.AddComponent<PhysicsBody>();
        MakeEndless(part);
    }
}

void FightScene::AddArrows() {
    Scene& scene = m_engine->CurrentScene();
    const ObjectTemplate* arrow = m_level->FindTemplate("arrow");
    if (!arrow) throw std::runtime_error("fight bench: no template arrow");
    const int stuck = m_size.arrows / 2;
    for (int i = 0; i < m_size.arrows; ++i) {
        const bool inGround = i < stuck;
        const int k = inGround ? i : i - stuck;
        const float z = (inGround ? 2.5f : -1.5f) + (inGround ? 0.5f : -0.5f) * static_cast<float>(k / 15);
        const Vec3 at{-4.5f + 0.6f * static_cast<float>(k % 15), inGround ? kGroundTop : 0.5f, z};
        SceneObject& o = scene.Instantiate(*arrow, at, QuatFromEuler({0, 0, inGround ? -60.0f : 90.0f}));
        auto* onArrow = o.GetComponent<OnArrow>();
        if (inGround) {
            // As an arrow that met the ground leaves itself: still, its collider off.
            onArrow->adjustingRotation = false;
            o.GetComponent<PhysicsBody>()->isKinematic = true;
        } else {
            onArrow->SetColliderOn(true);
            m_flying.emplace_back(o);
        }
    }
    LaunchFlyingArrows();
}

// An arrow that came down has stuck in the ground, as the game leaves it (kinematic, its collider
// off, no longer turning): it is made a flying arrow again, as the crossbow's are.
void FightScene::LaunchFlyingArrows() {
    for (size_t i = 0; i < m_flying.size(); ++i) {
        SceneObject* o = m_flying[i].Get();
        if (!o) continue;  // struck a section and went
        auto* onArrow = o->GetComponent<OnArrow>();
        onArrow->adjustingRotation = true;
        onArrow->SetUpdating(true);
        onArrow->SetColliderOn(true);
        auto* body = o->GetComponent<PhysicsBody>();
        body->isKinematic = false;
        o->SetPositionAndRotation({-4.5f + 0.6f * static_cast<float>(i % 15), 0.5f, -1.5f - 0.5f * static_cast<float>(i / 15)},
                                  QuatFromEuler({0, 0, 90}));
        body->velocity = kFlightVelocity;
    }
}

int FightScene::ArrowsInFlight() const {
    int flying = 0;
    for (const Ref<SceneObject>& ref : m_flying)
        if (const SceneObject* o = ref.Get())
            if (const auto* body = o->GetComponent<PhysicsBody>(); body && !body->isKinematic) ++flying;
    return flying;
}

// Once the camera has reached the fight pose: the follow camera on the player's vehicle, and a
// projection blend that goes on for the whole run, so that both are part of every frame.
void FightScene::FollowWithCamera() {
    Scene& scene = m_engine->CurrentScene();
    const Camera* lens = nullptr;
    for (Camera* camera : scene.FindAll<Camera>())
        if (camera->Object().tag != "MainCamera") lens = camera;
    if (auto* follow = scene.FindFirst<CameraFollow>())
        follow->SetTarget(m_player, m_columns, lens ? lens->fieldOfView : 50);
    if (auto* switcher = scene.FindFirst<PerspectiveSwitcher>()) switcher->SwitchToPerspective(kBlendSeconds);
}

btDiscreteDynamicsWorld& FightScene::Physics() { return PhysicsWorld::Of(m_engine->CurrentScene())->BulletWorld(); }

BareWorldLayout FightScene::DescribePhysics() {
    PhysicsWorld& world = *PhysicsWorld::Of(m_engine->CurrentScene());
    world.SyncTransforms();
    return DescribeWorld(world.BulletWorld());
}

}  // namespace gb::bench
