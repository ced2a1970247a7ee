/*
 * Bakes a font into a coverage texture and keeps each glyph's atlas box, offsets and advance in
 * pixels at the baked size, so that layout at another size is only a scaling. Load makes the
 * texture that Loaded tests; it needs a current GL context, as does the destructor once there is a
 * texture.
 */
#include "platform/window/font_atlas.hpp"

#include <fstream>
#include <iterator>

#include <stb_truetype.h>

namespace gb {

FontAtlas::~FontAtlas() {
    if (m_texture) glDeleteTextures(1, &m_texture);
}

bool FontAtlas::Load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> ttf{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    stbtt_fontinfo info;
    if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        error = "cannot read the font " + file.string();
        return false;
    }
    std::vector<unsigned char> coverage(static_cast<size_t>(kAtlasSize) * kAtlasSize);
    std::array<stbtt_bakedchar, kCount> chars{};
    // A result of 0 or below means that not every glyph fitted. Both failures return before any
    // member is written, so a fresh atlas stays unloaded.
    if (stbtt_BakeFontBitmap(ttf.data(), 0, kBakedSize, coverage.data(), kAtlasSize, kAtlasSize, kFirst, kCount,
                             chars.data()) <= 0) {
        error = "the font " + file.string() + " does not fit its atlas";
        return false;
    }
    for (int i = 0; i < kCount; ++i) {
        const stbtt_bakedchar& c = chars[static_cast<size_t>(i)];
        m_glyphs[static_cast<size_t>(i)] = {static_cast<float>(c.x0), static_cast<float>(c.y0), static_cast<float>(c.x1),
                                            static_cast<float>(c.y1), c.xoff, c.yoff, c.xadvance};
    }
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const float scale = stbtt_ScaleForPixelHeight(&info, kBakedSize);
    m_ascent = static_cast<float>(ascent) * scale;
    m_descent = static_cast<float>(descent) * scale;
    // Descent is below 0 in font units, so subtracting adds it: 800, -200 and a gap of 100 at a
    // scale of 0.064 give 70.4 pixels.
    m_lineHeight = static_cast<float>(ascent - descent + gap) * scale;

    glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, coverage.data());
    // Mipmaps keep small labels, drawn from the large bake, from shimmering.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

// Reads text[i] unchecked, so i must be below text.size(), as the calling loops ensure.
const FontAtlas::Baked& FontAtlas::Next(std::string_view text, size_t& i) const {
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) {
        // 'A' is 65 and gets index 33; a tab (9) or DEL (127) lies outside the baked range and
        // gets the '?' at 31.
        const int index = lead >= kFirst && lead < kFirst + kCount ? lead - kFirst : '?' - kFirst;
        return m_glyphs[static_cast<size_t>(index)];
    }
    // A multi-byte UTF-8 character: skip its continuation bytes, show '?'.
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    return m_glyphs['?' - kFirst];
}

float FontAtlas::Width(std::string_view line, float size) const {
    float width = 0;
    // Sums the same advances ForEachGlyph steps by, so centred and right-aligned lines land as
    // measured; 64 baked pixels at size 16 come to 16 units.
    for (size_t i = 0; i < line.size();) width += Next(line, i).advance;
    return width * size / kBakedSize;
}

}  // namespace gb
