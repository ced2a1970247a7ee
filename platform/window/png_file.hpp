#pragma once
// PNG files of frames (stb_image_write). Encoding a full-size frame costs more than many frames of
// drawing, so it is done once, for a screenshot, never in the frame loop.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace gb {

// RGBA pixels, rows top-down, written opaque. False when the file cannot be written.
bool WritePng(const std::filesystem::path& file, const std::vector<uint8_t>& rgba, int width, int height);

}  // namespace gb
