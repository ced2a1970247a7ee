// The render phase: a renderer installed on a scene draws once a frame, after LateUpdate and
// before the end-of-frame destruction, and is carried to every scene the engine loads.
#include "platform/render/renderer.hpp"

#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"

namespace gb {
namespace {

// Writes what it saw: the marker's value, and whether the doomed object was still there.
class RecordingRenderer final : public Renderer {
public:
    void DrawScene(Scene& scene) override {
        ++draws;
        const SceneObject* marker = scene.Find("Marker");
        lateValue = marker ? static_cast<int>(marker->LocalPosition().x) : -1;
        doomedSeen = scene.Find("Doomed") != nullptr;
    }
    int draws = 0;
    int lateValue = 0;
    bool doomedSeen = false;
};

// Moves its object to x = 1 in Update and x = 2 in LateUpdate; destroys "Doomed" in Update.
class FramePhases final : public Component {
public:
    void Update() override {
        Object().SetLocalPosition({1, 0, 0});
        if (SceneObject* doomed = GetScene().Find("Doomed")) GetScene().Destroy(*doomed);
    }
    void LateUpdate() override { Object().SetLocalPosition({2, 0, 0}); }
};

TEST(RenderSystem, DrawsOncePerFrameAfterLateUpdateBeforeDestruction) {
    auto renderer = std::make_shared<RecordingRenderer>();
    Engine engine(nullptr, nullptr);
    engine.AddSceneSetup([renderer](Scene& scene) { RenderSystem::Install(scene, renderer); });
    engine.LoadFirstScene();
    engine.CurrentScene().CreateObject("Marker").AddComponent<FramePhases>();
    engine.CurrentScene().CreateObject("Doomed");

    engine.RunFrame(1.0f / 60);
    EXPECT_EQ(renderer->draws, 1);
    EXPECT_EQ(renderer->lateValue, 2);
    EXPECT_TRUE(renderer->doomedSeen) << "drawn after the end-of-frame sweep";
    engine.RunFrame(1.0f / 60);
    EXPECT_EQ(renderer->draws, 2);
    EXPECT_FALSE(renderer->doomedSeen);

    // A reloaded scene gets the renderer too.
    ASSERT_TRUE(engine.RequestSceneLoad(engine.CurrentScene().Name()));
    engine.RunFrame(1.0f / 60);
    engine.RunFrame(1.0f / 60);
    EXPECT_EQ(renderer->draws, 4);
    EXPECT_EQ(renderer->lateValue, -1) << "the new scene has no marker";
}

}  // namespace
}  // namespace gb
