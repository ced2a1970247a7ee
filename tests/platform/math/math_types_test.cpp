// Rotation and blending helpers of the engine's value types.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include <glm/gtc/quaternion.hpp>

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
                            std::pair{Vec3{1, 1, 0}, Vec3{1, 1, 0}}, std::pair{Vec3{3, 0, 0}, Vec3{-1, 0, 0}},
                            std::pair{Vec3{1, 0, 0}, Vec3{-1, 2e-4f, 0}}, std::pair{Vec3{0.2f, -3, 1}, Vec3{4, 1, 0.5f}},
                            std::pair{Vec3{1e-5f, 0, 0}, Vec3{0, 0, 1e5f}}}) {
        const Quat q = FromToRotation(from, to);
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-6f);
        ExpectVecNear(q * glm::normalize(from), glm::normalize(to));
        // The shortest: a turn about an axis square to both, by the angle between them.
        EXPECT_NEAR(glm::dot(glm::axis(q), from), 0.0f, 1e-4f * glm::length(from));
        EXPECT_NEAR(glm::degrees(glm::angle(q)), AngleBetween(from, to), 2e-2f);
    }
    // Degenerate input gives no rotation rather than NaN.
    const Quat q = FromToRotation({0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(q, kIdentityQuat);
}

// The arrow's turn takes the x axis's form: it must be the general one's result to the bit, so
// that a fight goes as it went with the general form.
TEST(FromXAxisRotation, IsFromToRotationFromTheXAxisToTheBit) {
    const auto expectSame = [](Vec3 to) {
        const Quat got = FromXAxisRotation(to), expected = FromToRotation({1, 0, 0}, to);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(got[i], expected[i]) << "component " << i;
    };
    const std::pair<const char*, Vec3> cases[] = {
        {"square to x", {0, 1, 0}},          {"anywhere", {0.2f, -3, 1}},
        {"along x", {2, 0, 0}},              {"opposite x", {-1, 0, 0}},
        {"a hair from opposite", {-1, 2e-4f, 0}}, {"opposite within rounding", {-1, 1e-7f, -1e-7f}},
        {"short", {1e-5f, 1e-6f, 0}},        {"zero", {0, 0, 0}},
        {"long", {0, 0, 1e5f}},              {"behind and below", {-0.5f, -0.2f, 0.1f}},
    };
    for (const auto& [name, to] : cases) {
        SCOPED_TRACE(name);
        expectSame(to);
    }
    std::mt19937 random(7);
    std::uniform_real_distribution<float> component(-1, 1);
    for (int i = 0; i < 2000; ++i) {
        const Vec3 to{component(random), component(random), component(random)};
        SCOPED_TRACE(::testing::Message() << "swept direction " << i);
        expectSame(to);
    }
}

// A direction part of the way to another along the great circle: the share of the shortest turn
// between them, so `from` turned by the quaternion blend of that turn, as far as precision goes.
struct SlerpDirectionCase : gb::testing::NamedCase {
    Vec3 from, to;
    float t;
};

class SlerpDirectionTest : public ::testing::TestWithParam<SlerpDirectionCase> {};

// In radians, and precise at small angles too (acos of the dot product is not).
float Angle(Vec3 a, Vec3 b) { return std::atan2(glm::length(glm::cross(a, b)), glm::dot(a, b)); }

TEST_P(SlerpDirectionTest, IsTheShareOfTheShortestTurn) {
    const auto& c = GetParam();
    const Vec3 from = glm::normalize(c.from), to = glm::normalize(c.to);
    const Vec3 got = SlerpDirection(from, to, c.t);
    // Opposite directions have no one shortest turn; the quaternion form loses precision near them.
    if (glm::dot(from, to) > -0.99f) {
        const Vec3 expected = SlerpClamped(kIdentityQuat, FromToRotation(from, to), c.t) * from;
        ExpectVecNear(got, expected, 1e-5f);
    }
    EXPECT_NEAR(glm::length(got), 1.0f, 1e-5f);
    // The angle walked is the share asked for, and what is left lies on the way to `to`.
    const float t = glm::clamp(c.t, 0.0f, 1.0f);
    EXPECT_NEAR(Angle(from, got), t * Angle(from, to), 1e-5f);
    EXPECT_NEAR(Angle(got, to), (1 - t) * Angle(from, to), 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Math, SlerpDirectionTest,
    ::testing::Values(SlerpDirectionCase{"QuarterTurnHalfWay", {1, 0, 0}, {0, 1, 0}, 0.5f},
                      SlerpDirectionCase{"ArrowShareOfAFrame", {1, 0.2f, -0.1f}, {0.9f, -0.4f, 0.3f}, 1.0f / 6},
                      SlerpDirectionCase{"NoShareKeepsFrom", {0.3f, 0.4f, 0.5f}, {-1, 2, 0.5f}, 0},
                      SlerpDirectionCase{"WholeShareReachesTo", {0.3f, 0.4f, 0.5f}, {-1, 2, 0.5f}, 1},
                      SlerpDirectionCase{"ShareAboveOneIsHeld", {0, 0, 1}, {1, 0, 0}, 3},
                      SlerpDirectionCase{"ShareBelowZeroIsHeld", {0, 0, 1}, {1, 0, 0}, -2},
                      SlerpDirectionCase{"SmallAngle", {1, 0, 0}, {1, 0.001f, 0}, 0.25f},
                      SlerpDirectionCase{"WideAngle", {1, 0, 0}, {-1, 0.3f, 0.1f}, 0.7f},
                      SlerpDirectionCase{"NearlyOpposite", {1, 0, 0}, {-1, 0.01f, 0.002f}, 0.7f},
                      SlerpDirectionCase{"SameDirection", {0, -1, 0}, {0, -1, 0}, 0.4f},
                      SlerpDirectionCase{"OppositeAlongX", {1, 0, 0}, {-1, 0, 0}, 0.5f},
                      SlerpDirectionCase{"OppositeAlongZ", {0, 0, 1}, {0, 0, -1}, 0.3f}),
    gb::testing::CaseName);

struct AxisCase : gb::testing::NamedCase {
    Quat q;
};

class AxesOfARotation : public ::testing::TestWithParam<AxisCase> {};

// The short forms against glm's product with each axis, and the three as a right-handed frame.
TEST_P(AxesOfARotation, AreTheRotatedUnitAxes) {
    const Quat q = glm::normalize(GetParam().q);
    ExpectVecNear(XAxisOf(q), q * Vec3{1, 0, 0}, 1e-6f);
    ExpectVecNear(YAxisOf(q), q * Vec3{0, 1, 0}, 1e-6f);
    ExpectVecNear(ZAxisOf(q), q * Vec3{0, 0, 1}, 1e-6f);
    ExpectVecNear(glm::cross(XAxisOf(q), YAxisOf(q)), ZAxisOf(q), 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    Rotations, AxesOfARotation,
    ::testing::Values(AxisCase{"Identity", kIdentityQuat}, AxisCase{"HalfTurnAboutY", Quat(0, 0, 1, 0)},
                      AxisCase{"QuarterTurnAboutZ", glm::angleAxis(1.5707964f, Vec3{0, 0, 1})},
                      AxisCase{"EulerAngles", QuatFromEuler({30, 200, -75})},
                      AxisCase{"AllComponentsNegative", Quat(-0.3f, -0.5f, -0.1f, -0.8f)},
                      AxisCase{"TinyTurn", glm::angleAxis(1e-5f, glm::normalize(Vec3{1, 2, 3}))}),
    gb::testing::CaseName);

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
