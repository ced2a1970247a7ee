// PerspectiveSwitcher: both projections computed once from the lens values (or the reference
// camera's), the build view set orthographic on the first frame, and blends either way through
// the projection blender.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/camera.hpp"
#include "platform/render/projection_blender.hpp"
#include "platform/scene/scene.hpp"
#include "tests/support/engine_driver.hpp"
#include "vehicle/perspective_switcher.hpp"

namespace gb {
namespace {

class SwitcherTest : public ::testing::Test, public testing::EngineDriver {
public:
    void Boot(int width, int height) {
        EngineOptions options;
        options.screenWidth = width;
        options.screenHeight = height;
        engine = std::make_unique<Engine>(nullptr, nullptr, options);
        engine->GetLog().SetCapture(true);
        engine->LoadFirstScene();
        SceneObject& o = S().CreateObject("Main Camera");
        o.tag = "MainCamera";
        camera = &o.AddComponent<Camera>();
        camera->orthographic = false;  // the switcher starts orthographic whatever the lens says
        o.AddComponent<ProjectionBlender>();
        switcher = &o.AddComponent<PerspectiveSwitcher>();
    }
    Camera* camera = nullptr;
    PerspectiveSwitcher* switcher = nullptr;
};

TEST_F(SwitcherTest, TheDefaultsGiveA65DegreePerspectiveAndAnOrthographicHalfHeightOf50) {
    Boot(1920, 1080);
    Frames();
    EXPECT_FLOAT_EQ(switcher->aspect, 1920.0f / 1080);
    EXPECT_EQ(switcher->perspective, glm::perspective(glm::radians(65.0f), 1920.0f / 1080, 0.3f, 1000.0f));
    // On a landscape screen the orthographic view spans x from -88.89 to 88.89.
    EXPECT_NEAR(1 / switcher->ortho[0][0], 88.89f, 0.005f);
    EXPECT_NEAR(1 / switcher->ortho[1][1], 50, 1e-4f);
    EXPECT_EQ(camera->ProjectionMatrix(), switcher->ortho);
    EXPECT_FALSE(camera->orthographic) << "the flag is the camera's own";
}

TEST_F(SwitcherTest, CopiesTheLensOfTheReferenceCamera) {
    Boot(1080, 1920);
    SceneObject& lensObject = S().CreateObject("Lens");
    Camera& lens = lensObject.AddComponent<Camera>();
    lens.fieldOfView = 40;
    lens.nearClipPlane = 1;
    lens.farClipPlane = 80;
    lens.orthographicSize = 6;
    lens.SetEnabled(false);
    switcher->c_FakeCamera = lens;
    switcher->c_CopyValuesFromFakeCamera = true;
    Frames();
    EXPECT_EQ(switcher->fov, 40);
    EXPECT_EQ(switcher->near, 1);
    EXPECT_EQ(switcher->far, 80);
    EXPECT_EQ(switcher->orthographicSize, 6);
    const float aspect = 1080.0f / 1920;
    EXPECT_EQ(switcher->ortho, glm::ortho(-6 * aspect, 6 * aspect, -6.0f, 6.0f, 1.0f, 80.0f));
}

TEST_F(SwitcherTest, BlendsToPerspectiveAndBackFromWhereTheCameraStands) {
    Boot(1080, 1920);
    Frames();
    switcher->SwitchToPerspective(0.5f);
    Frames(15);
    const Mat4 midway = camera->ProjectionMatrix();
    EXPECT_NE(midway, switcher->ortho);
    // A second switch mid-blend starts from the matrix the camera holds now.
    switcher->SwitchToOrthographic(0.5f);
    EXPECT_EQ(camera->ProjectionMatrix(), midway);
    Frames(31);
    EXPECT_EQ(camera->ProjectionMatrix(), switcher->ortho);
    switcher->SwitchToPerspective(0);
    EXPECT_EQ(camera->ProjectionMatrix(), switcher->perspective);
}

}  // namespace
}  // namespace gb
