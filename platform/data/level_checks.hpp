#pragma once
// The level checks that run after every field of a level is read: components placed without a
// component they need beside them, each class's own checks (ClassBuilder::Validate), and
// templates that can instantiate themselves through any chain of references.
#include <span>
#include <string>
#include <vector>

#include "platform/data/level_data.hpp"
#include "platform/scene/load_context.hpp"

namespace gb {

struct CheckedTree {
    const ObjectTemplate* tree = nullptr;
    std::vector<std::string> objectPaths;  // per object: "$.objects[0].children[1]"
    std::string path;                      // the tree itself: "$.templates.Bullet"; "$" for the scene
};

struct CheckedRecord {
    const Record* record = nullptr;
    const ClassInfo* cls = nullptr;
    std::string path;  // "$.presets.easy"
};

// `trees[0]` is the scene's own objects. Errors go to `ctx`, warnings to `warnings` as
// "<file>: <path>: warning: <what>".
void RunLevelChecks(std::span<const CheckedTree> trees, std::span<const CheckedRecord> records, LoadContext& ctx,
                    std::vector<std::string>& warnings);

}  // namespace gb
