// Cameras: viewport and screen mapping against values worked out by hand, the projection set
// directly overriding the lens until reset, and the main camera.
#include "platform/render/camera.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/engine.hpp"
#include "tests/support/named_case.hpp"

namespace gb {
namespace {

// Each test builds its own engine with an empty level, so a screen size or camera set in one test
// can't leak into the next. The cameras made here live in that engine's scene, and the references
// tests hold to them are good only while it lasts.
class CameraTest : public ::testing::Test {
public:
    void SetUp() override {
        engine = std::make_unique<Engine>(nullptr, nullptr);
        engine->LoadFirstScene();
    }
    // Gives a camera on a new object, placed and tagged before the component is added. Objects
    // made by repeated calls share the name "Cam", so tests keep the returned reference instead of
    // looking the object up.
    Camera& MakeCamera(Vec3 position, Vec3 euler = {0, 0, 0}, const std::string& tag = "Untagged") {
        SceneObject& o = engine->CurrentScene().CreateObject("Cam");
        o.tag = tag;
        o.SetPosition(position);
        o.SetEulerAngles(euler);
        return o.AddComponent<Camera>();
    }
    std::unique_ptr<Engine> engine;
};

// Lens matrices are compared to the last bits only: the compiler may fold glm's arithmetic at
// build time in one build type and not in another.
void ExpectMatNear(const Mat4& got, const Mat4& want, const char* what) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(got[c][r], want[c][r], 1e-5f * (1 + std::fabs(want[c][r]))) << what;
}

void ExpectNear(Vec3 got, Vec3 want, const char* what, float tolerance = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

struct ViewportCase : gb::testing::NamedCase {
    bool orthographic;
    // One number serves both modes: the test writes it to orthographicSize and fieldOfView alike,
    // and the orthographic flag decides which of them shapes the view.
    float sizeOrFov;  // orthographic half-height, or vertical field of view in degrees
    int width, height;
    Vec3 cameraPosition, cameraEuler;
    // The viewport point runs from 0 to 1 across and up the screen. Its z is the depth along the
    // camera's view in world units, not a normalised depth, and is negative behind the camera.
    Vec3 world, viewport;
};

class ViewportMapping : public CameraTest, public ::testing::WithParamInterface<ViewportCase> {};

// Checks each case in both directions, so the expected values must be exact inverses: the depth in
// z is what lets a flat viewport point lead back to one world point.
TEST_P(ViewportMapping, WorldToViewportAndBack) {
    const ViewportCase& c = GetParam();
    engine->GetInput().SetScreen(c.width, c.height);
    Camera& cam = MakeCamera(c.cameraPosition, c.cameraEuler);
    cam.orthographic = c.orthographic;
    cam.orthographicSize = c.sizeOrFov;
    cam.fieldOfView = c.sizeOrFov;
    ExpectNear(cam.WorldToViewportPoint(c.world), c.viewport, "world to viewport");
    ExpectNear(cam.ViewportToWorldPoint(c.viewport), c.world, "viewport to world");
    // Pixels are the viewport fractions times the screen size, while the depth is left alone:
    // {0.25, 0.25, 15} on 1080x1920 becomes {270, 480, 15}.
    const Vec3 screen{c.viewport.x * static_cast<float>(c.width), c.viewport.y * static_cast<float>(c.height), c.viewport.z};
    // Neighbouring floats near 1920 lie about 1.2e-4 apart, so the default tolerance of 1e-4 would
    // fail on a single rounding step.
    ExpectNear(cam.WorldToScreenPoint(c.world), screen, "world to screen", 1e-3f);  // pixels
    ExpectNear(cam.ScreenToWorldPoint(screen), c.world, "screen to world");
}

// Orthographic, half-height 5 on 1080x1920: the view is 2 * 5 * 0.5625 = 5.625 wide.
// Perspective, 90 degrees on a square screen: at depth d the view spans -d..d both ways.
INSTANTIATE_TEST_SUITE_P(Cases, ViewportMapping, ::testing::Values(
    ViewportCase{"OrthoCentre", true, 5, 1080, 1920, {0, 0, -10}, {0, 0, 0}, {0, 0, 0}, {0.5f, 0.5f, 10}},
    ViewportCase{"OrthoTopRightCorner", true, 5, 1080, 1920, {0, 0, -10}, {0, 0, 0}, {2.8125f, 5, 0}, {1, 1, 10}},
    ViewportCase{"OrthoQuarterDeeper", true, 5, 1080, 1920, {0, 0, -10}, {0, 0, 0}, {-1.40625f, -2.5f, 5}, {0.25f, 0.25f, 15}},
    ViewportCase{"OrthoOnTheCameraPlane", true, 5, 1080, 1920, {1, 2, -10}, {0, 0, 0}, {1, 7, -10}, {0.5f, 1, 0}},
    ViewportCase{"OrthoLandscape", true, 50, 1920, 1080, {0, 0, 0}, {0, 0, 0}, {88.888889f, 0, 10}, {1, 0.5f, 10}},
    ViewportCase{"PerspectiveOffCentre", false, 90, 1000, 1000, {0, 0, 0}, {0, 0, 0}, {1, 0.5f, 2}, {0.75f, 0.625f, 2}},
    ViewportCase{"PerspectiveBehind", false, 90, 1000, 1000, {0, 0, 0}, {0, 0, 0}, {0, 0, -3}, {0.5f, 0.5f, -3}},
    // Turned 90 degrees about y the camera looks along +x, its right pointing along -z.
    ViewportCase{"PerspectiveTurned", false, 90, 1000, 1000, {0, 0, 0}, {0, 90, 0}, {10, 0, -5}, {0.75f, 0.5f, 10}},
    ViewportCase{"PerspectiveMovedAndTilted", false, 90, 1000, 1000, {0, 10, 0}, {90, 0, 0}, {0, 0, 0}, {0.5f, 0.5f, 10}}),
    gb::testing::CaseName);

TEST_F(CameraTest, OrthographicScreenPointAtDepthZeroLiesOnTheCameraPlane) {
    Camera& cam = MakeCamera({0, 0, -10});
    cam.orthographic = true;
    cam.orthographicSize = 5;
    // The last pixel corner is viewport (1, 1), half the view from the centre: 5 up and 5 * 0.5625
    // = 2.8125 right. Depth 0 keeps the camera's own z of -10.
    ExpectNear(cam.ScreenToWorldPoint({1080, 1920, 0}), {2.8125f, 5, -10}, "top right");
    // The view is 10 units high over 1920 pixels, hence 192 pixels a unit. From the centre at
    // (540, 960), 192 pixels right is 1 unit and 96 down is half a unit.
    ExpectNear(cam.ScreenToWorldPoint({540 + 192, 960 - 96, 0}), {1, -0.5f, -10}, "192 pixels a unit");
}

TEST_F(CameraTest, AspectFollowsTheScreen) {
    Camera& cam = MakeCamera({0, 0, 0});
    EXPECT_FLOAT_EQ(cam.Aspect(), 1080.0f / 1920.0f);
    // The camera already exists when the screen changes, so the aspect can't be a value fixed at
    // its creation.
    engine->GetInput().SetScreen(1920, 1080);
    EXPECT_FLOAT_EQ(cam.Aspect(), 1920.0f / 1080.0f);
}

TEST_F(CameraTest, ProjectionSetDirectlyOverridesTheLensUntilReset) {
    Camera& cam = MakeCamera({0, 0, 0});
    const Mat4 lens = cam.ProjectionMatrix();
    ExpectMatNear(lens, glm::perspective(glm::radians(60.0f), 1080.0f / 1920.0f, 0.3f, 1000.0f), "default lens");
    const Mat4 ortho = glm::ortho(-2.0f, 2.0f, -4.0f, 4.0f, 0.3f, 1000.0f);
    cam.SetProjectionMatrix(ortho);
    // Compared exactly, unlike the lens: a matrix that was set must come back unchanged, with
    // nothing recomputed.
    EXPECT_EQ(cam.ProjectionMatrix(), ortho);
    // Setting an orthographic matrix leaves the flag as it was, so the flag describes the lens and
    // not the matrix in force.
    EXPECT_FALSE(cam.orthographic);
    // The mappings use the matrix set: at any depth x = 1 is three quarters of the way across.
    ExpectNear(cam.WorldToViewportPoint({1, 2, 50}), {0.75f, 0.75f, 50}, "through the set matrix");
    cam.fieldOfView = 30;  // lens changes wait behind the set matrix
    EXPECT_EQ(cam.ProjectionMatrix(), ortho);
    // The field of view set to 30 while the override held shows now, so the reset computes the
    // lens from the current fields and doesn't bring back the earlier matrix.
    cam.ResetProjectionMatrix();
    ExpectMatNear(cam.ProjectionMatrix(), glm::perspective(glm::radians(30.0f), 1080.0f / 1920.0f, 0.3f, 1000.0f),
                  "lens after reset");
}

TEST_F(CameraTest, DumpShowsTheCurrentProjection) {
    Camera& cam = MakeCamera({0, 0, 0});
    const Mat4 set = glm::ortho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
    cam.SetProjectionMatrix(set);
    // The field is reached by name through the class's registered fields, the way a dump sees it,
    // and read with a pointer to the camera.
    const FieldInfo* field = cam.Class().FindField("projectionMatrix");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->dump(&cam), FieldCodec<Mat4>::Dump(set));
    cam.ResetProjectionMatrix();
    cam.orthographic = true;
    // The second dump is read after a whole frame, so this test doesn't promise that the field
    // follows a lens change within the same frame.
    engine->RunFrame(1.0f / 60);
    EXPECT_EQ(field->dump(&cam), FieldCodec<Mat4>::Dump(cam.LensProjection()));
}

TEST_F(CameraTest, MainCameraIsTheEnabledOneOnTheTaggedActiveObject) {
    EXPECT_EQ(Camera::Main(engine->CurrentScene()), nullptr);
    MakeCamera({0, 0, 0});  // untagged
    Camera& tagged = MakeCamera({0, 0, 0}, {0, 0, 0}, "MainCamera");
    EXPECT_EQ(Camera::Main(engine->CurrentScene()), &tagged);
    tagged.SetEnabled(false);
    EXPECT_EQ(Camera::Main(engine->CurrentScene()), nullptr);
    // Enabled again before the object is switched off, so that the last null can only come from
    // the inactive object.
    tagged.SetEnabled(true);
    tagged.Object().SetActive(false);
    EXPECT_EQ(Camera::Main(engine->CurrentScene()), nullptr);
}

TEST_F(CameraTest, RayThroughAScreenPointStartsOnTheNearPlaneAndPointsAway) {
    engine->GetInput().SetScreen(1000, 1000);
    Camera& cam = MakeCamera({0, 0, 0});
    cam.fieldOfView = 90;
    const Ray ray = cam.ScreenPointToRay({750, 500});
    // At 90 degrees the view reaches as far sideways as it is deep, 0.3 at the near plane. Pixel
    // 750 of 1000 is halfway from centre to edge, giving x = 0.15.
    ExpectNear(ray.origin, {0.15f, 0, 0.3f}, "near plane at 0.3, half the view right");
    ExpectNear(ray.direction, glm::normalize(Vec3{0.5f, 0, 1}), "direction");
}

}  // namespace
}  // namespace gb
