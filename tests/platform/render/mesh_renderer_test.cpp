// Mesh renderers: shapes and colours from level data, each renderer's own material instance, and
// the instance's colour in the state dump.
#include "platform/render/mesh_renderer.hpp"

#include <gtest/gtest.h>

#include "platform/data/level_data.hpp"
#include "platform/data/scene_dump.hpp"
#include "platform/engine/engine.hpp"

namespace gb {
namespace {

// Ground is placed when the scene loads, while the section template yields objects only when a
// test instantiates it. Ground names no colour, so only its shape is checked.
constexpr const char* kLevel = R"({"format": 1, "scene": "meshes",
  "templates": { "section": { "name": "Section",
      "components": [ { "type": "MeshRenderer", "mesh": "capsule", "color": [0.2, 0.4, 0.6, 1] } ] } },
  "objects": [ { "name": "Ground", "components": [ { "type": "MeshRenderer", "mesh": "plane" } ] } ] })";

// Finds the fields of the first component of that type on the object at the path. If nothing
// matches it gives JSON null, which equals none of the values expected below.
Json ComponentDump(const Json& dump, const std::string& path, const std::string& type) {
    for (const Json& o : dump["objects"])
        if (o["path"] == path)
            for (const Json& c : o["components"])
                if (c["type"] == type) return c["fields"];
    return nullptr;
}

TEST(MeshRenderer, EachRendererFadesItsOwnMaterialInstance) {
    LevelLoadResult level = LoadLevelText(kLevel, "meshes.json", ".");
    ASSERT_TRUE(level.errors.empty()) << level.errors[0];
    // Looked up before the next line moves the level away, since level.level is empty after that.
    // The move hands over a pointer, so the level itself stays where the reference points.
    const ObjectTemplate& section = *level.level->FindTemplate("section");
    Engine engine(std::move(level.level), nullptr);
    engine.LoadFirstScene();
    Scene& scene = engine.CurrentScene();
    SceneObject& a = scene.Instantiate(section);
    // Both copies start from one template, so they get names of their own to have distinct paths
    // in the dump.
    a.name = "A";
    SceneObject& b = scene.Instantiate(section);
    b.name = "B";
    MeshRenderer& fading = *a.GetComponent<MeshRenderer>();
    EXPECT_EQ(fading.mesh, MeshShape::Capsule);
    EXPECT_EQ(fading.GetMaterial().color, (Rgba{0.2f, 0.4f, 0.6f, 1}));

    // Only A is faded. B still at alpha 1 shows that copies of one template don't share a
    // material.
    fading.GetMaterial().color.a = 0.25f;
    EXPECT_EQ(b.GetComponent<MeshRenderer>()->GetMaterial().color.a, 1);

    const Json dump = DumpScene(scene, 0);
    EXPECT_EQ(ComponentDump(dump, "A", "MeshRenderer")["materialColor"], Json::parse("[0.2, 0.4, 0.6, 0.25]"));
    // The dump keeps both colours: "color" stays as the level gave it, while "materialColor"
    // follows the instance.
    EXPECT_EQ(ComponentDump(dump, "A", "MeshRenderer")["color"], Json::parse("[0.2, 0.4, 0.6, 1]"));
    EXPECT_EQ(ComponentDump(dump, "B", "MeshRenderer")["materialColor"], Json::parse("[0.2, 0.4, 0.6, 1]"));
    EXPECT_EQ(ComponentDump(dump, "Ground", "MeshRenderer")["mesh"], "plane");
}

TEST(MeshRenderer, UnknownShapeIsALevelError) {
    const LevelLoadResult level = LoadLevelText(
        R"({"format": 1, "scene": "s", "objects": [{"name": "X", "components": [{"type": "MeshRenderer", "mesh": "cone"}]}]})",
        "s.json", ".");
    // Stops the test unless there is exactly one error, because the next line reads errors[0].
    ASSERT_EQ(level.errors.size(), 1u);
    EXPECT_NE(level.errors[0].find("s.json: $.objects[0].components[0].mesh"), std::string::npos) << level.errors[0];
}

}  // namespace
}  // namespace gb
