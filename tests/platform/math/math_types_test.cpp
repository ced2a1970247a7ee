// Rotation and blending helpers of the engine's value types.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/math/math_types.hpp"
#include "tests/support/named_case.hpp"

namespace gb {
namespace {

void ExpectVecNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

struct EulerCase : gb::testing::NamedCase {
    Vec3 degrees;
    Vec3 readBack;
};

class EulerRoundTrip : public ::testing::TestWithParam<EulerCase> {};

TEST_P(EulerRoundTrip, ReadsBackInZeroTo360) {
    ExpectVecNear(EulerFromQuat(QuatFromEuler(GetParam().degrees)), GetParam().readBack, 2e-3f);
}

INSTANTIATE_TEST_SUITE_P(Angles, EulerRoundTrip,
                         ::testing::Values(EulerCase{"Zero", {0, 0, 0}, {0, 0, 0}},
                                           EulerCase{"InRange", {10, 20, 30}, {10, 20, 30}},
                                           EulerCase{"NegativeY", {0, -90, 0}, {0, 270, 0}},
                                           EulerCase{"FullTurnY", {0, 360, 0}, {0, 0, 0}},
                                           EulerCase{"NegativeX", {-10, 0, 0}, {350, 0, 0}},
                                           EulerCase{"TwoTurnsAndFiveZ", {0, 0, 725}, {0, 0, 5}},
                                           EulerCase{"LargeOnEveryAxis", {45, 200, 300}, {45, 200, 300}}),
                         gb::testing::CaseName);

TEST(Euler, AppliesZThenXThenY) {
    // z 90 turns +x onto +y; x 90 then turns +y onto +z; y 90 then turns +z onto +x.
    ExpectVecNear(QuatFromEuler({90, 90, 90}) * Vec3{1, 0, 0}, QuatFromEuler({0, 90, 0}) * Vec3{0, 0, 1});
    ExpectVecNear(QuatFromEuler({0, 90, 0}) * Vec3{0, 0, 1}, {1, 0, 0});
    ExpectVecNear(QuatFromEuler({0, 0, 90}) * Vec3{1, 0, 0}, {0, 1, 0});
}

// Turns of zero skip their sines: the result is glm's full product to the bit, signed zeros
// included, or a wheel turned every frame would drift from its replays.
TEST(Euler, ZeroTurnsGiveGlmsFullProductToTheBit) {
    constexpr float kRadians = 3.14159265358979323846f / 180.0f;
    for (const Vec3 degrees : {Vec3{0, 0, 0}, Vec3{-0.0f, 0, -0.0f}, Vec3{0, 0, 1e-7f}, Vec3{0, 0, -12.5f}, Vec3{0, 90, 0},
                               Vec3{0, -0.0f, 179.99f}, Vec3{-725, 0, 0}, Vec3{10, 0, 12345.6f}, Vec3{45, 200, 300}}) {
        const Quat full = glm::normalize(glm::angleAxis(degrees.y * kRadians, Vec3{0, 1, 0}) *
                                         glm::angleAxis(degrees.x * kRadians, Vec3{1, 0, 0}) *
                                         glm::angleAxis(degrees.z * kRadians, Vec3{0, 0, 1}));
        const Quat q = QuatFromEuler(degrees);
        EXPECT_EQ(std::memcmp(&q, &full, sizeof q), 0) << degrees.x << ", " << degrees.y << ", " << degrees.z;
    }
}

TEST(Euler, GimbalLockStillReproducesTheRotation) {
    const Quat q = QuatFromEuler({90, 30, 40});
    const Quat back = QuatFromEuler(EulerFromQuat(q));
    for (Vec3 v : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}}) ExpectVecNear(back * v, q * v, 2e-3f);
    EXPECT_NEAR(EulerFromQuat(q).x, 90, 1e-2);
}

TEST(Wrap360, NegativeZeroAndFullTurnsBecomeZero) {
    EXPECT_EQ(Wrap360(-0.0f), 0.0f);
    EXPECT_FALSE(std::signbit(Wrap360(-0.0f)));
    EXPECT_EQ(Wrap360(360.0f), 0.0f);
    EXPECT_EQ(Wrap360(-720.0f), 0.0f);
    EXPECT_FLOAT_EQ(Wrap360(-1.0f), 359.0f);
}

TEST(Blends, HoldTheRatioInRangeAndTakeTheShortWay) {
    const Quat a = QuatFromEuler({0, 10, 0});
    const Quat b = QuatFromEuler({0, 350, 0});
    // The short way from 10 to 350 passes through 0, not 180.
    EXPECT_NEAR(EulerFromQuat(NlerpClamped(a, b, 0.5f)).y, 0, 1e-3);
    EXPECT_NEAR(EulerFromQuat(SlerpClamped(a, -b, 0.5f)).y, 0, 1e-3);
    ExpectVecNear(NlerpClamped(a, b, 2.0f) * Vec3{0, 0, 1}, b * Vec3{0, 0, 1});
    ExpectVecNear(NlerpClamped(a, b, -1.0f) * Vec3{0, 0, 1}, a * Vec3{0, 0, 1});
    ExpectVecNear(LerpClamped(Vec3{0, 0, 0}, Vec3{10, 0, 0}, 1.5f), {10, 0, 0});
    EXPECT_FLOAT_EQ(LerpClamped(2.0f, 4.0f, 0.25f), 2.5f);
}

TEST(FromToRotation, TurnsOneDirectionOntoAnotherIncludingOpposite) {
    for (auto [from, to] : {std::pair{Vec3{1, 0, 0}, Vec3{0, 1, 0}}, std::pair{Vec3{0, 0, 2}, Vec3{0, 0, -5}},
                            std::pair{Vec3{1, 1, 0}, Vec3{1, 1, 0}}}) {
        ExpectVecNear(FromToRotation(from, to) * glm::normalize(from), glm::normalize(to));
    }
    // Degenerate input gives no rotation rather than NaN.
    const Quat q = FromToRotation({0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(q, kIdentityQuat);
}

TEST(MoveTowards, StepsByAtMostTheDeltaAndLandsExactly) {
    ExpectVecNear(MoveTowards(Vec3{0, 0, 0}, Vec3{10, 0, 0}, 3), {3, 0, 0});
    EXPECT_EQ(MoveTowards(Vec3{0, 0, 0}, Vec3{1, 1, 0}, 5), (Vec3{1, 1, 0}));
    EXPECT_EQ(MoveTowards(5.0f, 1.0f, 3.0f), 2.0f);
    EXPECT_EQ(MoveTowards(5.0f, 4.5f, 3.0f), 4.5f);
}

TEST(LookRotation, PointsPlusZAlongForward) {
    ExpectVecNear(LookRotation({1, 0, 0}) * Vec3{0, 0, 1}, {1, 0, 0});
    ExpectVecNear(LookRotation({1, 0, 0}) * Vec3{0, 1, 0}, {0, 1, 0});
    ExpectVecNear(LookRotation({0, 1, 0}) * Vec3{0, 0, 1}, {0, 1, 0});  // forward along up still works
    EXPECT_NEAR(AngleBetween({1, 0, 0}, {0, 3, 0}), 90, 1e-4);
}

}  // namespace
}  // namespace gb
