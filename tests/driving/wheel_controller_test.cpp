// WheelController: every frame each wheel turns about its own z by the body's x velocity in
// degrees, whatever the frame time; destroyed wheels are skipped and detached ones keep turning.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/scene/scene.hpp"
#include "tests/driving/driving_test_support.hpp"
#include "tests/support/named_case.hpp"

namespace gb::drivingtest {
namespace {

// The wheel's turn about its local z, in degrees, -180..180.
float TurnDegrees(const SceneObject& wheel) {
    const Quat q = wheel.LocalRotation();
    return glm::degrees(2 * std::atan2(q.z, q.w));
}

float Wrapped(float degrees) { return std::remainder(degrees, 360.0f); }

struct SpinCase : testing::NamedCase {
    float vx;
    int frames;
};

class WheelSpin : public DrivingTest, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(WheelSpin, TurnsVxDegreesAFrame) {
    const SpinCase& c = GetParam();
    Boot();  // frame 0 turned the wheels by the resting speed, 0
    Body().velocity = {c.vx, 0, 0};
    Frames(c.frames);
    for (const char* name : {"Vehicle/FrontWheel", "Vehicle/BackWheel"}) {
        SCOPED_TRACE(name);
        const SceneObject& wheel = *S().Find(name);
        EXPECT_NEAR(Wrapped(TurnDegrees(wheel)), Wrapped(c.vx * static_cast<float>(c.frames)), 1e-2f);
        const Vec3 axis = wheel.LocalRotation() * Vec3{0, 0, 1};
        EXPECT_NEAR(axis.z, 1, 1e-5f) << "only about local z";
    }
}

INSTANTIATE_TEST_SUITE_P(Speeds, WheelSpin,
                         ::testing::Values(SpinCase{{"Forward"}, 12, 5}, SpinCase{{"Backward"}, -7, 4},
                                           SpinCase{{"Stopped"}, 0, 6}, SpinCase{{"FastWrapsRound"}, 100, 5}),
                         testing::CaseName);

TEST_F(DrivingTest, TheSpinIgnoresTheFrameTime) {
    Boot();
    Body().velocity = {10, 0, 0};
    engine->RunFrame(1.0f / 20);
    EXPECT_NEAR(TurnDegrees(*S().Find("Vehicle/FrontWheel")), 10, 1e-3f);
}

TEST_F(DrivingTest, ADestroyedWheelIsSkippedAndADetachedOneKeepsTurning) {
    Boot();
    Body().velocity = {10, 0, 0};
    S().Destroy(*S().Find("Vehicle/BackWheel"));
    SceneObject& front = *S().Find("Vehicle/FrontWheel");
    front.SetParent(nullptr);
    Frames(3);
    EXPECT_EQ(S().Find("Vehicle/BackWheel"), nullptr);
    EXPECT_NEAR(TurnDegrees(front), 30, 1e-2f);
    EXPECT_EQ(Errors(), 0);
}

}  // namespace
}  // namespace gb::drivingtest
