/*
 * Decodes picture files into GL textures on demand and keeps the texture names by path. A file
 * that fails to decode is stored under the shared white texture, so several entries can hold the
 * same name, and each deletion has to tell that one apart. GL calls are made throughout, the
 * destructor included, so the context must be current.
 */
#include "platform/window/texture_cache.hpp"

#include <stb_image.h>

#include "platform/services/log.hpp"

namespace gb {

TextureCache::~TextureCache() {
    // Entries of unreadable pictures hold m_white, which is deleted once, after the loop.
    for (auto& [file, texture] : m_textures)
        if (texture != m_white) glDeleteTextures(1, &texture);
    if (m_white) glDeleteTextures(1, &m_white);
}

GLuint TextureCache::Upload(const unsigned char* rgba, int width, int height) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Only level 0 is uploaded. GL's default minifying filter reads mipmaps and would leave the
    // texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

GLuint TextureCache::White() {
    if (!m_white) {
        const unsigned char white[4] = {255, 255, 255, 255};
        m_white = Upload(white, 1, 1);
    }
    return m_white;
}

GLuint TextureCache::Get(const std::filesystem::path& file, Log& log) {
    if (auto it = m_textures.find(file); it != m_textures.end()) return it->second;
    int width = 0, height = 0, channels = 0;
    // The 4 asks for RGBA whatever the file holds, which is what Upload reads.
    unsigned char* pixels = stbi_load(file.string().c_str(), &width, &height, &channels, 4);
    GLuint texture = 0;
    if (pixels) {
        texture = Upload(pixels, width, height);
        stbi_image_free(pixels);
    } else {
        log.Warning("cannot draw the picture " + file.string() + ": " + stbi_failure_reason() + "; drawn white");
        texture = White();
    }
    // Failures are stored too, so the file is not decoded or warned about again until Forget drops
    // it.
    m_textures.emplace(file, texture);
    return texture;
}

void TextureCache::Forget(const std::filesystem::path& file) {
    auto it = m_textures.find(file);
    if (it == m_textures.end()) return;
    // White stays alive for the other entries and callers that use it.
    if (it->second != m_white) glDeleteTextures(1, &it->second);
    m_textures.erase(it);
}

}  // namespace gb
