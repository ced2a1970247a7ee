#pragma once
// LevelData: one level file, read and checked. The engine keeps it for the whole run; every
// scene load (the first and each reload) builds a fresh scene from `sceneData`.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/level_refs.hpp"
#include "platform/scene/object_template.hpp"

namespace gb {

class LevelData {
public:
    std::filesystem::path file;
    std::string sceneName = "scene";
    ObjectTemplate sceneData;  // the level's own objects; several roots
    std::map<std::string, std::unique_ptr<ObjectTemplate>, std::less<>> templates;
    std::map<std::string, std::unique_ptr<SpriteAsset>, std::less<>> sprites;
    // Records by reference prefix ("item"), then by id.
    std::map<std::string, std::map<std::string, std::unique_ptr<Record>, std::less<>>, std::less<>> records;

    const ObjectTemplate* FindTemplate(std::string_view name) const;
    const SpriteAsset* FindSprite(std::string_view name) const;
    const Record* FindRecord(std::string_view prefix, std::string_view id) const;
    template <class R>
    const R* Find(std::string_view id) const {
        return static_cast<const R*>(FindRecord(R::kPrefix, id));
    }
};

struct LevelLoadResult {
    std::unique_ptr<LevelData> level;  // null when there are errors
    std::vector<std::string> errors;   // "<file>: <JSON path>: <what is wrong>"
    // Data the game runs but that is almost surely a mistake: "<file>: <JSON path>: warning: <what>".
    std::vector<std::string> warnings;
};

// Reads, parses and checks a level file. Never throws; every problem is an error entry.
LevelLoadResult LoadLevelFile(const std::filesystem::path& file);
// The same for text in memory; `label` names it in messages, sprites are found under `baseDir`.
LevelLoadResult LoadLevelText(std::string_view text, const std::string& label, const std::filesystem::path& baseDir);

// Nesting deeper than this is refused before parsing: the JSON library's copy and dump recurse.
inline constexpr int kMaxJsonDepth = 128;

}  // namespace gb
