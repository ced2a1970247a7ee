#pragma once
// The state dump: every object in hierarchy order (inactive ones too) with its pose and every
// registered field of every component. It is how tests and tools look inside a run.
#include <cstdint>

#include "platform/scene/json.hpp"

namespace gb {

class Scene;
class SceneObject;

// `frame` is the frame just finished: the dump is taken at its very end.
Json DumpScene(const Scene& scene, int64_t frame);
Json DumpObject(const SceneObject& object);

}  // namespace gb
