#pragma once
// Helpers for tests that read level data: level text around a few objects, and an engine that
// runs the loaded level.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/data/level_data.hpp"
#include "platform/engine/engine.hpp"
#include "platform/scene/scene.hpp"
#include "tests/platform/data/data_probes.hpp"
#include "tests/support/engine_driver.hpp"  // kFrame

namespace gb::testing {

// A level file: format, scene name, the given extra sections (each followed by a comma) and
// the objects array around `objects`.
inline std::string LevelText(std::string_view objects, std::string_view sections = "") {
    return std::string(R"({"format": 1, "scene": "test", )") + std::string(sections) + R"("objects": [)" +
           std::string(objects) + "]}";
}

// Every error joined, one a line: what a failed expectation prints.
inline std::string JoinErrors(const LevelLoadResult& result) {
    std::string all;
    for (const auto& e : result.errors) all += e + "\n";
    return all;
}

// An engine running a loaded level, its first scene built.
inline std::unique_ptr<Engine> StartEngine(LevelLoadResult&& result) {
    auto engine = std::make_unique<Engine>(std::shared_ptr<const LevelData>(std::move(result.level)), nullptr);
    engine->LoadFirstScene();
    return engine;
}

// The first component of type T on the object at `path`, or null.
template <class T>
T* ComponentAt(const Scene& scene, std::string_view path) {
    SceneObject* object = scene.Find(path);
    return object ? object->GetComponent<T>() : nullptr;
}

}  // namespace gb::testing
