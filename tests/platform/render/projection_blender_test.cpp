// The projection blender: the element-wise blend in the middle of a run, a second blend that
// cancels the first and starts from where the camera is, and the exact target at the end.
#include "platform/render/projection_blender.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/camera.hpp"
#include "platform/engine/engine.hpp"

namespace gb {
namespace {

// Quarter-second frames: every elapsed time below is exact in binary.
constexpr float kQuarter = 0.25f;

// Runs a call in the next frame's Update, where game code asks for blends.
class CallInUpdate final : public Component {
public:
    std::function<void()> call;
    void Update() override {
        if (auto f = std::exchange(call, nullptr)) f();
    }
};

class ProjectionBlenderTest : public ::testing::Test {
public:
    void SetUp() override {
        engine = std::make_unique<Engine>(nullptr, nullptr);
        engine->GetLog().SetCapture(true);
        engine->LoadFirstScene();
        SceneObject& o = engine->CurrentScene().CreateObject("Camera");
        camera = &o.AddComponent<Camera>();
        blender = &o.AddComponent<ProjectionBlender>();
        caller = &o.AddComponent<CallInUpdate>();
        engine->RunFrame(kQuarter);
        camera->SetProjectionMatrix(ortho);
    }
    // Asks for the blend during the next frame, which it then runs.
    void BlendInNextFrame(const Mat4& target, float duration, float dt = kQuarter) {
        caller->call = [=, this] { blender->BlendToMatrix(target, duration); };
        engine->RunFrame(dt);
    }
    void Frames(int n, float dt = kQuarter) {
        for (int i = 0; i < n; ++i) engine->RunFrame(dt);
    }
    static void ExpectMatrixNear(const Mat4& got, const Mat4& want) {
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) EXPECT_NEAR(got[c][r], want[c][r], 1e-6f) << "[" << c << "][" << r << "]";
    }

    const Mat4 ortho = glm::ortho(-28.125f, 28.125f, -50.0f, 50.0f, 0.3f, 1000.0f);
    const Mat4 perspective = glm::perspective(glm::radians(65.0f), 0.5625f, 0.3f, 1000.0f);
    std::unique_ptr<Engine> engine;
    Camera* camera = nullptr;
    ProjectionBlender* blender = nullptr;
    CallInUpdate* caller = nullptr;
};

TEST_F(ProjectionBlenderTest, MidBlendIsTheElementWiseBlendByElapsedOverDuration) {
    BlendInNextFrame(perspective, 1.0f);
    ExpectMatrixNear(camera->ProjectionMatrix(), ortho);  // the first step, at elapsed 0
    for (float t : {0.25f, 0.5f, 0.75f}) {
        Frames(1);
        ExpectMatrixNear(camera->ProjectionMatrix(), LerpMatrix(ortho, perspective, t));
        EXPECT_TRUE(blender->IsBlending());
    }
    Frames(1);
    EXPECT_EQ(camera->ProjectionMatrix(), perspective);
    EXPECT_FALSE(blender->IsBlending());
    EXPECT_FALSE(camera->orthographic);
}

TEST_F(ProjectionBlenderTest, SecondBlendCancelsTheFirstAndStartsFromTheCurrentMatrix) {
    BlendInNextFrame(perspective, 1.0f);
    Frames(2);
    const Mat4 halfway = LerpMatrix(ortho, perspective, 0.5f);
    ExpectMatrixNear(camera->ProjectionMatrix(), halfway);
    BlendInNextFrame(ortho, 0.5f);
    // The new blend starts from the matrix of the frame it was asked in: the first blend's step
    // at 0.75 had not run yet when Update asked.
    ExpectMatrixNear(camera->ProjectionMatrix(), halfway);
    Frames(1);
    ExpectMatrixNear(camera->ProjectionMatrix(), LerpMatrix(halfway, ortho, 0.5f));
    Frames(1);
    EXPECT_EQ(camera->ProjectionMatrix(), ortho);
    // The first blend would have ended here; nothing of it comes back.
    Frames(3);
    EXPECT_EQ(camera->ProjectionMatrix(), ortho);
}

TEST_F(ProjectionBlenderTest, EndSetsTheTargetExactlyWhateverTheFrameTimes) {
    BlendInNextFrame(perspective, 0.7f, 1.0f / 60);
    Frames(41, 1.0f / 60);  // 0.6833 s: still blending
    EXPECT_NE(camera->ProjectionMatrix(), perspective);
    Frames(2, 1.0f / 60);  // 0.7167 s
    EXPECT_EQ(camera->ProjectionMatrix(), perspective);
}

TEST_F(ProjectionBlenderTest, ScaledTimeDrivesTheBlend) {
    engine->Time().timeScale = 0.5f;
    BlendInNextFrame(perspective, 1.0f);
    Frames(2);  // half a second of real time is a quarter of game time
    ExpectMatrixNear(camera->ProjectionMatrix(), LerpMatrix(ortho, perspective, 0.25f));
}

TEST_F(ProjectionBlenderTest, ZeroDurationSetsTheTargetAtOnce) {
    blender->BlendToMatrix(perspective, 0);
    EXPECT_EQ(camera->ProjectionMatrix(), perspective);
    EXPECT_FALSE(blender->IsBlending());
}

TEST_F(ProjectionBlenderTest, WithoutACameraItReportsAndDoesNothing) {
    SceneObject& bare = engine->CurrentScene().CreateObject("Bare");
    bare.AddComponent<ProjectionBlender>().BlendToMatrix(perspective, 1);
    EXPECT_TRUE(engine->GetLog().Contains("ProjectionBlender: Bare has no Camera to blend"));
}

}  // namespace
}  // namespace gb
