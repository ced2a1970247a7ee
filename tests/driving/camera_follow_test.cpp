// CameraFollow: idle until SetTarget; then it eases after the vehicle inside the allowed band and
// chases it at the vehicle's own speed outside, sliding along x only. The band's margin grows
// with the vehicle's width, from 1 column to 5.
//
// The camera stands at (0, 1, -10) with a 60-degree view on the 1080x1920 screen: at the
// vehicle's depth (10 ahead) the view is 6.5 units wide, so a unit of x is 0.154 of the viewport.
#include <gtest/gtest.h>

#include "platform/render/camera.hpp"
#include "tests/driving/driving_test_support.hpp"
#include "tests/support/named_case.hpp"
#include "util/quillmark_utilities.hpp"

namespace gb::drivingtest {
namespace {

struct BandCase : testing::NamedCase {
    int columns;
    float margin;
    float bandLeft, bandRight;  // viewport x
};

class FollowBand : public DrivingTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(FollowBand, MarginGrowsWithTheColumnsUpToFive) {
    const BandCase& c = GetParam();
    Boot();
    Follow().SetTarget(Vehicle(), c.columns, 60);
    EXPECT_NEAR(Follow().m_ScreenTolerance, c.margin, 1e-6f);
    const Camera& camera = *CameraObject().GetComponent<Camera>();
    // The band the per-frame rule tests, at the vehicle's depth.
    auto inside = [&](float viewportX) {
        Vehicle().SetPosition(camera.ViewportToWorldPoint({viewportX, 0.5f, 10}));
        return Quillmark::Utilities::IsObjectRoughlyVisibleByCamera(
            camera, Vehicle(), Follow().m_ScreenTolerance, Follow().m_ScreenTolerance + Follow().c_RightSideOffset, 0, 0);
    };
    EXPECT_FALSE(inside(c.bandLeft - 0.005f));
    EXPECT_TRUE(inside(c.bandLeft + 0.005f));
    EXPECT_TRUE(inside(c.bandRight - 0.005f));
    EXPECT_FALSE(inside(c.bandRight + 0.005f));
}

INSTANTIATE_TEST_SUITE_P(Widths, FollowBand,
                         ::testing::Values(BandCase{{"OneColumn"}, 1, 0.12f, 0.12f, 0.48f},
                                           BandCase{{"ThreeColumns"}, 3, 0.16f, 0.16f, 0.44f},
                                           BandCase{{"FiveColumns"}, 5, 0.2f, 0.2f, 0.4f},
                                           BandCase{{"WiderThanFive"}, 8, 0.2f, 0.2f, 0.4f},
                                           BandCase{{"NoColumns"}, 0, 0.1f, 0.1f, 0.5f}),
                         testing::CaseName);

class Following : public DrivingTest {
public:
    // The vehicle one unit left of the camera (viewport x 0.35, inside the band of a 1-column
    // vehicle), then followed.
    void Follow1Column() {
        Boot();
        Vehicle().SetPosition({-1, 1, 0});
        Follow().SetTarget(Vehicle(), 1, 60);
        start = CameraObject().Position();
        rotation = CameraObject().Rotation();
    }
    void ExpectOnlyXMoved() {
        EXPECT_EQ(CameraObject().Position().y, start.y);
        EXPECT_EQ(CameraObject().Position().z, start.z);
        EXPECT_EQ(CameraObject().Rotation(), rotation);
    }
    float CameraX() { return CameraObject().Position().x; }
    Vec3 start;
    Quat rotation;
};

TEST_F(Following, BeforeSetTargetTheCameraStaysPut) {
    Boot();
    Body().velocity = {4, 3, 0};
    const Vec3 at = CameraObject().Position();
    Frames(30);
    EXPECT_EQ(CameraObject().Position(), at);
    EXPECT_FALSE(Follow().m_ApplyingCameraMovement);
}

TEST_F(Following, SetTargetTakesTheRestOffsetAndThePerspectiveLens) {
    Follow1Column();
    EXPECT_TRUE(Follow().m_ApplyingCameraMovement);
    EXPECT_FLOAT_EQ(Follow().m_XOffset, 1);
    EXPECT_FLOAT_EQ(Follow().m_targetPosition.x, 0);
    const Camera& camera = *CameraObject().GetComponent<Camera>();
    EXPECT_FALSE(camera.orthographic);
    EXPECT_FLOAT_EQ(camera.fieldOfView, 60);
}

TEST_F(Following, InsideTheBandASmallDriftLeavesTheFollowPoint) {
    Follow1Column();
    Vehicle().SetPosition({-0.7f, 1, 0});  // 0.3 of drift, under the tolerance of 0.5
    Frames(10);
    EXPECT_FLOAT_EQ(Follow().m_targetPosition.x, 0);
    EXPECT_FLOAT_EQ(CameraX(), 0);
}

TEST_F(Following, InsideTheBandTheCameraEasesAtTheMinimumSpeed) {
    Follow1Column();
    Vehicle().SetPosition({-0.4f, 1, 0});  // 0.6 of drift; viewport x 0.44, still inside
    Frames();
    EXPECT_FLOAT_EQ(Follow().m_targetPosition.x, 0.6f);
    EXPECT_NEAR(CameraX(), 1.0f / 60, 1e-6f);  // c_MinFollowSpeed 1 for one frame
    Frames(60);
    EXPECT_FLOAT_EQ(CameraX(), 0.6f) << "stops on the follow point";
    ExpectOnlyXMoved();
}

TEST_F(Following, OutsideTheBandTheCameraChasesAtTheVehiclesSpeed) {
    Follow1Column();
    Vehicle().SetPosition({2, 1, 0});  // viewport x 0.81: outside
    Body().velocity = {3, 2, 0};       // climbing too: the camera must not
    Frames(2);
    const float before = CameraX();
    Frames();
    EXPECT_NEAR(Follow().c_MaxFollowSpeed, 3, 1e-4f);
    EXPECT_NEAR(CameraX() - before, 3.0f / 60, 1e-4f);
    EXPECT_NEAR(Follow().m_targetPosition.x, Vehicle().Position().x + 1, 1e-5f);
    Frames(30);
    ExpectOnlyXMoved();
}

TEST_F(Following, AVehicleStoppedOutsideTheBandIsNotChased) {
    Follow1Column();
    Vehicle().SetPosition({2, 1, 0});
    Frames(10);
    EXPECT_EQ(Follow().c_MaxFollowSpeed, 0);
    EXPECT_FLOAT_EQ(CameraX(), 0);
}

TEST_F(Following, AVehicleBehindTheCameraCountsAsOutside) {
    Follow1Column();
    Vehicle().SetPosition({-1, 1, -20});  // in line with the band, but behind the camera
    Body().velocity = {-2, 0, 0};
    Frames(2);
    const float before = CameraX();
    Frames();
    EXPECT_NEAR(CameraX() - before, -2.0f / 60, 1e-4f) << "chased at the vehicle's speed";
}

TEST_F(Following, SwitchedOffTheCameraStaysWhereItIs) {
    Follow1Column();
    Vehicle().SetPosition({2, 1, 0});
    Body().velocity = {3, 0, 0};
    Frames(5);
    Follow().SetEnabled(false);
    const float at = CameraX();
    Frames(10);
    EXPECT_EQ(CameraX(), at);
}

}  // namespace
}  // namespace gb::drivingtest
