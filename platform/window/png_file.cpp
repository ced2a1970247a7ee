#include "platform/window/png_file.hpp"

#include <stb_image_write.h>

namespace gb {

bool WritePng(const std::filesystem::path& file, const std::vector<uint8_t>& rgba, int width, int height) {
    // A screenshot is what the window shows: blending leaves alpha below 1 where translucent UI
    // lies over the background, which image viewers would show as holes.
    std::vector<uint8_t> opaque(rgba);
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    return stbi_write_png(file.string().c_str(), width, height, 4, opaque.data(), width * 4) != 0;
}

}  // namespace gb
