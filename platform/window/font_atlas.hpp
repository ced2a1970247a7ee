#pragma once
// FontAtlas: one TrueType font baked once (stb_truetype) into a coverage texture at a large size,
// and laid out at any size by scaling. Printable ASCII is baked; other characters show as '?'.
// Positions are in the caller's units with y up, from a line's baseline start.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/math_types.hpp"
#include "platform/window/gl_program.hpp"

namespace gb {

struct GlyphQuad {
    Vec2 min, max;      // y up
    Vec2 uvMin, uvMax;  // uvMin at min's corner
};

class FontAtlas {
public:
    static constexpr float kBakedSize = 64;  // pixels of the baked glyphs

    FontAtlas() = default;
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;
    ~FontAtlas();

    // Reads and bakes the font; false with `error` set when it cannot.
    bool Load(const std::filesystem::path& file, std::string& error);
    bool Loaded() const { return m_texture != 0; }
    GLuint Texture() const { return m_texture; }

    float Ascent(float size) const { return m_ascent * size / kBakedSize; }
    float Descent(float size) const { return m_descent * size / kBakedSize; }  // below 0
    float LineHeight(float size) const { return m_lineHeight * size / kBakedSize; }
    float Width(std::string_view line, float size) const;

    // Calls fn(const GlyphQuad&) for each visible glyph of `line` at `size`, the baseline starting
    // at `origin`.
    template <class Fn>
    void ForEachGlyph(std::string_view line, float size, Vec2 origin, Fn&& fn) const;

private:
    struct Baked {
        float x0, y0, x1, y1;  // atlas pixels
        float offsetX, offsetY, advance;
    };
    static constexpr int kFirst = 32, kCount = 95;
    static constexpr int kAtlasSize = 1024;

    // The baked glyph of the character that starts at text[i]; i moves past it.
    const Baked& Next(std::string_view text, size_t& i) const;

    GLuint m_texture = 0;
    std::array<Baked, kCount> m_glyphs{};
    float m_ascent = 0, m_descent = 0, m_lineHeight = 0;
};

template <class Fn>
void FontAtlas::ForEachGlyph(std::string_view line, float size, Vec2 origin, Fn&& fn) const {
    const float scale = size / kBakedSize, inverse = 1.0f / kAtlasSize;
    float x = origin.x;
    for (size_t i = 0; i < line.size();) {
        const Baked& b = Next(line, i);
        if (b.x1 > b.x0) {
            GlyphQuad q;
            q.min = {x + b.offsetX * scale, origin.y - (b.offsetY + (b.y1 - b.y0)) * scale};
            q.max = {q.min.x + (b.x1 - b.x0) * scale, origin.y - b.offsetY * scale};
            q.uvMin = {b.x0 * inverse, b.y1 * inverse};
            q.uvMax = {b.x1 * inverse, b.y0 * inverse};
            fn(q);
        }
        x += b.advance * scale;
    }
}

}  // namespace gb
