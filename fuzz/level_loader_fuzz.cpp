// Level text straight into the loader: parsing, both passes, references, the level checks.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/data/level_data.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Sprite files are looked up under a folder that does not exist: no input reaches the disk.
    const gb::LevelLoadResult result = gb::LoadLevelText(text, "fuzz.json", "/nonexistent/fuzz-sprites");
    // A loaded level has no errors; a refused one has at least one.
    if (static_cast<bool>(result.level) == !result.errors.empty()) __builtin_trap();
    return 0;
}
