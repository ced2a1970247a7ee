#pragma once
// TextureCache: the level's pictures as GL textures, decoded from their files (stb_image) the
// first time one is drawn. Keyed by file, so a reloaded level finds the pictures it still names;
// Forget drops one whose file changed. A picture that cannot be read is drawn white, with one
// warning in the log.
#include <filesystem>
#include <map>

#include "platform/window/gl_program.hpp"

namespace gb {

class Log;

class TextureCache {
public:
    TextureCache() = default;
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    ~TextureCache();

    GLuint Get(const std::filesystem::path& file, Log& log);
    void Forget(const std::filesystem::path& file);
    // A 1x1 white texture: images without a picture draw their colour through it.
    GLuint White();

    // A texture from RGBA pixels, rows top-down. Linear filtering, clamped edges.
    static GLuint Upload(const unsigned char* rgba, int width, int height);

private:
    std::map<std::filesystem::path, GLuint> m_textures;
    GLuint m_white = 0;
};

}  // namespace gb
