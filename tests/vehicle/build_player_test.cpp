// BuildPlayer: the fight button's assembly. Which parts join the core and which fall, the
// vehicle's column and row count, where and in what order sections and loose parts are made and
// placed, the flags it raises for the rest of the game, and the camera hand-over that follows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editor/budget_control.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/projection_blender.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/game_time.hpp"
#include "tests/support/named_case.hpp"
#include "tests/vehicle/vehicle_test_support.hpp"
#include "vehicle/build_controller.hpp"

namespace gb::vehicletest {
namespace {

// Compares axis by axis. A tolerance of 0 demands exact equality, which the camera tests use where
// a pose must be set and not merely approached.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// --- Joined and loose -------------------------------------------------------------------------

struct Part {
    const char* item;
    float x, y;
    // Turned into the "Player" tag when the sprite is laid; it is this tag, not the item's name,
    // that makes a part the core.
    bool core = false;
};

// In "LastPlayerTaggedSpriteIsTheCore" the core is index 2 at x 6. The block at 5 joins it, and
// the first core at 0 is 5 away from that block, so joined is {2, 1} and loose is {0}.
struct SplitCase : testing::NamedCase {
    std::vector<Part> grid;      // in grid-list order
    std::vector<int> joined;     // indices into grid, in the order the sections are made
    // An index in neither list is a part for which no object may appear at all; the child counts
    // checked in the test would give it away.
    std::vector<int> loose;
};

// Maps an item to the name of the object built from it. Items not listed fall through to "Block",
// so an item with a template of another name needs a line here before it can stand in an expected
// list.
const char* SectionName(const std::string& item) {
    if (item == "core") return "Core";
    if (item == "heavy") return "Heavy";
    if (item == "wheel") return "WheelBlock";
    return "Block";
}

class JoinedAndLoose : public VehicleTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(JoinedAndLoose, SectionsUnderTheHolderAndLoosePartsUnderTheirOwnHolder) {
    const SplitCase& c = GetParam();
    Boot();
    for (const Part& p : c.grid) Lay(p.item, p.x, p.y, p.core ? "Player" : "SlotItem");
    Build();

    SceneObject& holder = Holder();
    // These counts are asserted, not just expected, because the loop below indexes both lists by
    // the same i.
    ASSERT_EQ(Player().m_VehicleComponents.size(), c.joined.size());
    ASSERT_EQ(holder.ChildCount(), c.joined.size());
    // Gathers the expected positions for the centroid. For the four parts of "SideNeighboursJoin"
    // the x values cancel and y gives 1 / 4, so the holder must stand at (0, 0.25, 4).
    Vec3 sum{0, 0, 0};
    for (size_t i = 0; i < c.joined.size(); ++i) {
        const Part& p = c.grid[static_cast<size_t>(c.joined[i])];
        SCOPED_TRACE(std::string("section ") + std::to_string(i));
        // A section keeps the column and row of its sprite, but its depth is the build depth and
        // not that of the canvas the sprite lies on.
        const Vec3 at{p.x, p.y, kBuildDepth};
        SceneObject* section = Player().m_VehicleComponents[i].Get();
        ASSERT_NE(section, nullptr);
        EXPECT_EQ(section->name, SectionName(p.item));
        EXPECT_EQ(section->Parent(), &holder);
        EXPECT_EQ(holder.Child(i), section) << "the holder's children in joined order";
        ExpectNear(section->Position(), at);
        ExpectNear(Player().m_GlobalPositions[i], at);
        EXPECT_EQ(section->GetComponent<PhysicsBody>(), nullptr) << "a mounted section has no body of its own";
        sum += at;
    }
    ExpectNear(holder.Position(), sum / static_cast<float>(c.joined.size()));

    // Loose parts have no share in the centroid above; they hang under a separate object so that
    // the vehicle does not carry them along.
    SceneObject* looseHolder = S().Find("NotAttachedHolder");
    if (c.loose.empty()) {
        EXPECT_EQ(looseHolder, nullptr) << "made only when a part is loose";
        return;
    }
    ASSERT_NE(looseHolder, nullptr);
    ASSERT_EQ(looseHolder->ChildCount(), c.loose.size());
    for (size_t i = 0; i < c.loose.size(); ++i) {
        const Part& p = c.grid[static_cast<size_t>(c.loose[i])];
        SceneObject& part = *looseHolder->Child(i);
        EXPECT_EQ(part.name, SectionName(p.item));
        ExpectNear(part.Position(), {p.x, p.y, kBuildDepth});
        EXPECT_NE(part.GetComponent<PhysicsBody>(), nullptr);
    }
}

// Tile width 1: side neighbours are 1 apart, diagonal ones 1.414, the threshold 1.207.
INSTANTIATE_TEST_SUITE_P(
    Grids, JoinedAndLoose,
    ::testing::Values(
        SplitCase{{"SideNeighboursJoin"},
                  {{"core", 0, 0, true}, {"block", 1, 0}, {"block", 0, 1}, {"block", -1, 0}}, {0, 1, 2, 3}, {}},
        SplitCase{{"DiagonalNeighbourFalls"}, {{"core", 0, 0, true}, {"block", 1, 1}}, {0}, {1}},
        SplitCase{{"ChainInReverseGridOrder"},
                  {{"core", 0, 0, true}, {"block", 3, 0}, {"block", 2, 0}, {"wheel", 1, 0}}, {0, 3, 2, 1}, {}},
        SplitCase{{"ChainTurningACorner"},
                  {{"core", 0, 0, true}, {"block", 2, 1}, {"block", 1, 0}, {"wheel", 2, 0}}, {0, 2, 3, 1}, {}},
        SplitCase{{"NoCoreBuildsEverything"}, {{"block", 0, 0}, {"block", 3, 3}, {"wheel", 1, 1}}, {0, 1, 2}, {}},
        SplitCase{{"LastPlayerTaggedSpriteIsTheCore"},
                  {{"core", 0, 0, true}, {"block", 5, 0}, {"core", 6, 0, true}}, {2, 1}, {0}},
        SplitCase{{"PartWithoutTemplateNeitherBuiltNorDropped"},
                  {{"core", 0, 0, true}, {"decal", 1, 0}, {"block", 2, 0}}, {0}, {2}},
        SplitCase{{"TwoLoosePartsShareOneHolder"},
                  {{"core", 0, 0, true}, {"block", 2, 2}, {"wheel", 1, 0}, {"heavy", -2, -2}}, {0, 2}, {1, 3}}),
    testing::CaseName);

// --- Design size ------------------------------------------------------------------------------

struct DesignCase : testing::NamedCase {
    // Without a core the joining distance plays no part, so even widely spaced positions all count
    // towards the size.
    std::vector<Vec2> at;  // no core sprite: every part is joined
    int width, height;
};

class DesignSize : public VehicleTest, public ::testing::WithParamInterface<DesignCase> {};

TEST_P(DesignSize, CountsDistinctColumnsAndRowsToTwoDecimals) {
    Boot();
    for (const Vec2 p : GetParam().at) Lay("block", p.x, p.y);
    Build();
    EXPECT_EQ(Player().m_designWidth, GetParam().width);
    EXPECT_EQ(Player().m_designHeight, GetParam().height);
}

// For "RoundingAlikeIsOneColumn" the x values 0, 0.004 and 1.003 become 0.00, 0.00 and 1.00, two
// columns, while y gives three rows. In "RoundingApartIsTwoColumns" 0.006 becomes 0.01 and no
// longer matches 0.00, though the two parts are only 0.002 apart.
INSTANTIATE_TEST_SUITE_P(
    Positions, DesignSize,
    ::testing::Values(DesignCase{{"OnePart"}, {{0, 0}}, 1, 1},
                      DesignCase{{"ARowOfThree"}, {{0, 0}, {1, 0}, {2, 0}}, 3, 1},
                      DesignCase{{"AColumnOfTwo"}, {{1, 0}, {1, 1}}, 1, 2},
                      DesignCase{{"RoundingAlikeIsOneColumn"}, {{0, 0}, {0.004f, 1}, {1.003f, 2}}, 2, 3},
                      DesignCase{{"RoundingApartIsTwoColumns"}, {{0.004f, 0}, {0.006f, 0}}, 2, 1},
                      DesignCase{{"NegativePositions"}, {{-1.001f, -2}, {-1, -1.996f}}, 1, 1}),
    testing::CaseName);

// --- Pre-built sections, loose parts, flags ---------------------------------------------------

TEST_F(VehicleTest, PrebuiltSectionsGoUnderTheHolderFirstWithTheirWorldPoses) {
    Boot();
    // Stands off the grid and turned about two axes, so a pose lost while it changes parent would
    // show in both the position and the rotation.
    SceneObject& armour = S().Instantiate(*engine->Level().FindTemplate("armour"), Vec3{3, 2, 5},
                                          QuatFromEuler({0, 30, 10}));
    Inventory().m_AlreadyBuiltSections = {Ref<SceneObject>(armour)};
    // Both are copied before the build, as the accessors afterwards report the pose under the new
    // parent.
    const Vec3 position = armour.Position();
    const Quat rotation = armour.Rotation();
    LayCore();
    Lay("block", 1, 0);
    Build();

    ASSERT_EQ(Holder().ChildCount(), 3u);
    EXPECT_EQ(Holder().Child(0), &armour) << "pre-built sections come before the grid's";
    ExpectNear(armour.Position(), position);
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared with 1 rather than the components one by one.
    EXPECT_NEAR(std::abs(glm::dot(armour.Rotation(), rotation)), 1.0f, 1e-6f);
    EXPECT_EQ(Holder().Child(1)->name, "Core");
    ASSERT_EQ(Player().m_PrebuiltObjects.size(), 1u);
    EXPECT_EQ(Player().m_PrebuiltObjects[0].Get(), &armour);
    // The holder stands at the centroid of the grid's sections only.
    ExpectNear(Holder().Position(), {0.5f, 0, kBuildDepth});
}

TEST_F(VehicleTest, LoosePartsGetABodyAndTumbleAboutXUnderOneReusedHolder) {
    Boot();
    LayCore();
    Lay("block", 2, 2);
    Lay("heavy", -2, -2);  // its template carries its own body
    Build();
    SceneObject& looseHolder = *S().Find("NotAttachedHolder");
    EXPECT_EQ(looseHolder.Parent(), nullptr);
    ExpectNear(looseHolder.Position(), {0, 0, 0});
    EXPECT_EQ(Player().m_NotAttachedHolder.Get(), &looseHolder);
    // Loose parts keep the grid's order, the block before the heavy part; the body checks below
    // depend on it.
    SceneObject& block = *looseHolder.Child(0);
    SceneObject& heavy = *looseHolder.Child(1);
    ASSERT_EQ(block.GetComponents<PhysicsBody>().size(), 1u);
    ASSERT_EQ(heavy.GetComponents<PhysicsBody>().size(), 1u) << "an existing body is kept, not doubled";
    // The 7 comes from the template's body, while the block's added body has a mass of 1; a
    // replaced body would lose the 7.
    EXPECT_EQ(heavy.GetComponent<PhysicsBody>()->mass.Get(), 7);
    EXPECT_EQ(block.GetComponent<PhysicsBody>()->mass.Get(), 1);

    Frames(2);  // at least one physics step applies the torque
    for (SceneObject* part : {&block, &heavy}) {
        const Vec3 w = part->GetComponent<PhysicsBody>()->angularVelocity;
        SCOPED_TRACE(part->name);
        EXPECT_GT(w.x, 0.1f);
        EXPECT_NEAR(w.y, 0, 1e-4f);
        EXPECT_NEAR(w.z, 0, 1e-4f);
    }

    // A second assembly makes a second vehicle but reuses the loose parts' holder.
    const Ref<SceneObject> firstHolder = Player().m_BuildHolder;
    // The grid list still holds the same three sprites, so this call makes the block and the heavy
    // part loose once more: the one holder goes from two children to four.
    Player().BuildPlayerVehicle();
    int named = 0;
    // Counts by name over the whole scene, since a lookup by name would return one object and hide
    // a second holder.
    S().ForEachObject([&](SceneObject& o) { named += o.name == "NotAttachedHolder"; });
    EXPECT_EQ(named, 1);
    EXPECT_EQ(looseHolder.ChildCount(), 4u);
    EXPECT_FALSE(Player().m_BuildHolder == firstHolder);
}

TEST_F(VehicleTest, TheAssemblyRaisesTheRefereesFlagsAndHandsTheBuildUiOver) {
    Boot();
    // Checked before the build as well, so that a flag already raised at boot cannot pass for the
    // assembly's work.
    EXPECT_FALSE(Referee().m_HasBuiltPlayer);
    EXPECT_FALSE(Referee().m_BuiltPlayer);
    LayCore();
    Lay("wheel", 0, 1);
    Build();
    EXPECT_EQ(Logged("Build Player"), 1);
    EXPECT_TRUE(Referee().m_HasBuiltPlayer);
    // The referee must point at the holder itself, not at a section, because the tag, the
    // controller and the driving component sit on the holder.
    EXPECT_EQ(Referee().m_BuiltPlayer.Get(), &Holder());
    EXPECT_EQ(Holder().tag, "Player");
    EXPECT_NE(Holder().GetComponent<BuildController>(), nullptr);
    EXPECT_FALSE(Driving().Enabled()) << "no driving during the camera's move";
    EXPECT_FALSE(S().Find("Settings")->GetComponent<BudgetControl>()->Enabled());
    EXPECT_FALSE(S().Find("BuildUi")->ActiveSelf());
    EXPECT_FALSE(S().Find("BuildCanvas")->ActiveSelf());
    EXPECT_TRUE(S().Find("GameUi")->ActiveSelf());
    EXPECT_TRUE(S().Find("Hand")->ActiveSelf()) << "the hand's fade-in has begun";
    // Bits 0 and 3 and no others: the camera is left drawing just these two layers.
    EXPECT_EQ(MainCamera().cullingMask.bits, (1u << 0) | (1u << 3));
    EXPECT_EQ(Errors(), 0) << ErrorText();
}

// The sections carry colliders and no body: the holder's one body takes their shapes at once,
// its centre of mass weighted by their volumes (the wheel block is half as deep as the core).
TEST_F(VehicleTest, TheHolderIsOneBodyOverEverySectionsShape) {
    Boot();
    LayCore();
    Lay("wheel", 1, 0);
    Build();
    Frames(2);
    const PhysicsBody& body = *Holder().GetComponent<PhysicsBody>();
    // The volumes are 0.729 and 0.405. With the core at x 0 and the wheel at x 1, the centre of
    // mass lies at 0.405 / 1.134, about 0.357, clearly apart from the centroid at 0.5.
    const float core = 0.9f * 0.9f * 0.9f, wheel = 0.9f * 0.9f * 0.5f;
    ExpectNear(body.WorldCenterOfMass(), {wheel / (core + wheel), 0, kBuildDepth}, 1e-4f);
    ExpectNear(Holder().Position(), {0.5f, 0, kBuildDepth}, 1e-4f);  // the holder itself stays at the centroid
    for (SceneObject* section : Holder().Children()) {
        SCOPED_TRACE(section->name);
        const Collider* collider = section->GetComponent<Collider>();
        ASSERT_NE(collider, nullptr);
        // Compared by address: each section's collider has to belong to the holder's body and to
        // no other.
        EXPECT_EQ(collider->AttachedBody(), &body);
    }
}

// --- The camera hand-over ---------------------------------------------------------------------

TEST_F(VehicleTest, TheCanvasIsPulledInFrontOfAnOrthographicCamera) {
    Boot();
    // One unit ahead of the camera at z -10, reached within the two frames that Boot runs.
    EXPECT_FLOAT_EQ(S().Find("BuildCanvas")->Position().z, -9);
}

TEST_F(VehicleTest, APerspectiveCameraLeavesTheCanvasWhereItIs) {
    // Must come before Boot, which turns the JSON into the level; a later change would not reach
    // the scene.
    ComponentJson(level, "camera", "Camera")["orthographic"] = false;
    Boot();
    EXPECT_FLOAT_EQ(S().Find("BuildCanvas")->Position().z, 0);
}

// Frames until the scaled clock has run `seconds` past `start`; returns how many ran.
int RunUntil(VehicleTest& t, double start, double seconds) {
    int frames = 0;
    // The clock is tested before each frame, so the loop stops right after the first frame that
    // reaches the mark. Callers take 1e-9 off the duration: sixty steps of 1/60 can add up to
    // slightly less than 1, and one extra frame would then run.
    while (t.engine->Time().time - start < seconds) {
        t.Frames();
        ++frames;
    }
    return frames;
}

TEST_F(VehicleTest, TheCameraClosesInOnTheFightPoseAndLandsOnItAtTheDuration) {
    Boot();
    LayCore();
    Lay("block", 1, 0);
    const Vec3 from = CameraObject().Position();
    Build();
    ExpectNear(CameraObject().Position(), from, 0);  // the first step, in the call's frame, is ratio 0

    Frames(30);  // half the duration: the camera moves the share of what remains, so it is well past half-way
    const Vec3 half = CameraObject().Position();
    // The share of the straight way already covered: 0 at the build view, 1 on the fight pose. The
    // whole way from (0, 0, -10) is about 4.12 units.
    const float covered = glm::distance(half, from) / glm::distance(kFightPosition, from);
    EXPECT_GT(covered, 0.5f);
    EXPECT_LT(covered, 1.0f);
    EXPECT_FALSE(Follow().m_ApplyingCameraMovement);
    EXPECT_FALSE(Driving().Enabled());

    RunUntil(*this, buildTime, 1.0 - 1e-9);
    const Vec3 at = CameraObject().Position();
    // Compared exactly, because moving by a share of the remainder could stop a little short; the
    // last step has to put the camera on the pose itself.
    EXPECT_EQ(at.x, kFightPosition.x);
    EXPECT_EQ(at.y, kFightPosition.y);
    EXPECT_EQ(at.z, kFightPosition.z);
    EXPECT_EQ(CameraObject().Rotation(), S().Find("FightPose")->Rotation());
    // The hand-over comes in the same frame: following from the fight pose, driving on.
    EXPECT_TRUE(Follow().m_ApplyingCameraMovement);
    EXPECT_TRUE(Driving().Enabled());
    // The holder of a core at 0 and a block at 1 stands at x 0.5, so the offset is 2 - 0.5 = 1.5.
    // It is right only if following starts after the camera has arrived.
    EXPECT_FLOAT_EQ(Follow().m_XOffset, kFightPosition.x - Holder().Position().x);
    EXPECT_FLOAT_EQ(Follow().m_DefaultFov, 45) << "the reference camera's field of view";
    EXPECT_EQ(Follow().m_ScreenTolerance, Follow().c_MinEdgeDistance + 0.4f * (Follow().c_MaxEdgeDistance -
                                                                              Follow().c_MinEdgeDistance))
        << "two columns";
}

TEST_F(VehicleTest, ADurationOfZeroPutsTheCameraOnThePoseAtOnceAndHandsOverNextFrame) {
    Assembly()["c_CameraTransfromTransitionDuration"] = 0;
    Boot();
    LayCore();
    Lay("block", 1, 0);
    Build();
    // Build returns after the release frame, so the pose is already set in the frame of the tap.
    ExpectNear(CameraObject().Position(), kFightPosition, 0);
    EXPECT_FALSE(Follow().m_ApplyingCameraMovement) << "the zero-second wait still waits for the next frame";
    Frames();
    EXPECT_TRUE(Follow().m_ApplyingCameraMovement);
    EXPECT_TRUE(Driving().Enabled());
}

TEST_F(VehicleTest, TheProjectionBlendsToPerspectiveButDrivingWaitsForThePoseMove) {
    Boot();
    EXPECT_EQ(MainCamera().ProjectionMatrix(), Switcher().ortho) << "the build view is the switcher's";
    LayCore();
    Lay("block", 1, 0);
    Build();
    // The blend too begins at ratio 0, so the tap's own frame still shows the orthographic matrix.
    EXPECT_EQ(MainCamera().ProjectionMatrix(), Switcher().ortho);
    // A quarter of a second, half the blend's duration, where the matrix must equal neither end.
    Frames(15);
    const Mat4 midway = MainCamera().ProjectionMatrix();
    EXPECT_NE(midway, Switcher().ortho);
    EXPECT_NE(midway, Switcher().perspective);

    RunUntil(*this, buildTime, 0.5 - 1e-9);  // the blend's duration
    EXPECT_EQ(MainCamera().ProjectionMatrix(), Switcher().perspective);
    EXPECT_FALSE(Follow().m_ApplyingCameraMovement) << "the blend's end does not hand over";
    EXPECT_FALSE(Driving().Enabled());
    // The pose move takes twice as long as the blend, and its end is what turns driving on.
    RunUntil(*this, buildTime, 1.0 - 1e-9);
    EXPECT_TRUE(Driving().Enabled());
    EXPECT_EQ(Errors(), 0) << ErrorText();
}

}  // namespace
}  // namespace gb::vehicletest
