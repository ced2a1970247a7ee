// Particle effects: what is in the air after play, stop and clear, the sparks' one burst, and
// particles that depend on the time alone, whatever the frame rate.
#include "platform/render/particle_effect.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/engine.hpp"

namespace gb {
namespace {

class ParticleTest : public ::testing::Test {
public:
    // One effect from level data, so that its fields hold when it wakes.
    ParticleEffect& MakeEffect(const char* kind, float rate, bool playOnAwake) {
        const std::string text = R"({"format": 1, "scene": "fx", "objects": [{"name": "Effect", "components": [
            {"type": "ParticleEffect", "kind": ")" + std::string(kind) + R"(", "rate": )" + std::to_string(rate) +
                                 R"(, "playOnAwake": )" + (playOnAwake ? "true" : "false") + "}]}]}";
        LevelLoadResult level = LoadLevelText(text, "fx.json", ".");
        EXPECT_TRUE(level.errors.empty()) << level.errors[0];
        engine = std::make_unique<Engine>(std::move(level.level), nullptr);
        engine->LoadFirstScene();
        engine->RunFrame(0.25f);  // frame 0 keeps the clock at 0; later frames advance it
        return *engine->CurrentScene().Find("Effect")->GetComponent<ParticleEffect>();
    }
    void Seconds(double s, float dt = 0.25f) {
        for (double t = 0; t < s - 1e-9; t += dt) engine->RunFrame(dt);
    }
    static int InAir(const ParticleEffect& e) {
        int n = 0;
        e.ForEachParticle(e.GetScene().Time().time, [&n](const Particle&) { ++n; });
        return n;
    }
    std::unique_ptr<Engine> engine;
};

TEST_F(ParticleTest, FireKeepsRateTimesLifetimeInTheAirWhilePlaying) {
    ParticleEffect& fire = MakeEffect("fire", 40, true);
    Seconds(2);
    // 40 a second living 0.9 s: the ones born in the last 0.9 s, both ends included.
    EXPECT_NEAR(InAir(fire), 36, 1);
    EXPECT_TRUE(fire.IsPlaying());
}

TEST_F(ParticleTest, NothingBeforeTheFirstPlay) {
    ParticleEffect& fire = MakeEffect("fire", 40, false);
    Seconds(1);
    EXPECT_EQ(InAir(fire), 0);
    EXPECT_FALSE(fire.IsPlaying());
    fire.Play();
    Seconds(0.5);
    EXPECT_GT(InAir(fire), 15);
}

TEST_F(ParticleTest, StopLetsTheParticlesInTheAirFinish) {
    ParticleEffect& fire = MakeEffect("fire", 40, true);
    Seconds(1);
    const int before = InAir(fire);
    fire.Stop();
    Seconds(0.5);
    EXPECT_GT(InAir(fire), 0);
    EXPECT_LT(InAir(fire), before);
    Seconds(0.5);
    EXPECT_EQ(InAir(fire), 0);
    EXPECT_FALSE(fire.IsPlaying());
}

TEST_F(ParticleTest, ClearEmptiesTheAirAndAFireBurnsOn) {
    ParticleEffect& fire = MakeEffect("fire", 40, true);
    Seconds(1);
    fire.Clear();
    EXPECT_EQ(InAir(fire), 0);
    Seconds(0.5);
    EXPECT_NEAR(InAir(fire), 20, 1);
    // Stopped and played again, only the new run shows.
    fire.Stop();
    fire.Play();
    EXPECT_EQ(InAir(fire), 1);
}

TEST_F(ParticleTest, SparksFlyFromOneShortBurstPerPlay) {
    ParticleEffect& sparks = MakeEffect("sparks", 100, false);
    sparks.Play();
    Seconds(0.25);
    // 100 a second for 0.15 s, counted from the play at both ends: 16 in the air.
    EXPECT_EQ(InAir(sparks), 16);
    Seconds(0.5);
    EXPECT_EQ(InAir(sparks), 0);
    EXPECT_FALSE(sparks.IsPlaying());
    sparks.Play();
    Seconds(0.25);
    EXPECT_EQ(InAir(sparks), 16);
}

TEST(ParticleEffect, ParticlesDependOnTheTimeAloneNotTheFrameRate) {
    auto positions = [](float dt) {
        Engine engine(nullptr, nullptr);
        engine.LoadFirstScene();
        SceneObject& o = engine.CurrentScene().CreateObject("Fire");
        ParticleEffect& fire = o.AddComponent<ParticleEffect>();  // plays on waking
        for (int i = 0; i < static_cast<int>(1.0f / dt); ++i) engine.RunFrame(dt);
        std::vector<Vec3> out;
        fire.ForEachParticle(1.0, [&out](const Particle& p) { out.push_back(p.offset); });
        return out;
    };
    const std::vector<Vec3> at60 = positions(1.0f / 64), at4 = positions(0.25f);
    ASSERT_FALSE(at60.empty());
    EXPECT_EQ(at60, at4);
}

}  // namespace
}  // namespace gb
