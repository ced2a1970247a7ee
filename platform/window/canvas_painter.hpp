#pragma once
// CanvasPainter: the scene's UI drawn as its event system hit-tests it. Root canvases in sorting
// order (ties: the older canvas first, as the event system breaks them), and under each, objects depth first in sibling order, so later
// siblings and children lie on top of earlier ones and their parents. Images show their picture
// (or plain colour) tinted, cut by their fill amount; labels their text at their size and
// alignment. A label's size is in the canvas's pixels: screen pixels over the scale factor on a
// screen canvas, the pixels it shows at on a world canvas. Fade-group alphas multiply down the tree.
#include <vector>

#include "platform/ui/canvas.hpp"
#include "platform/ui/fade_group.hpp"
#include "platform/window/font_atlas.hpp"
#include "platform/window/quad_batch.hpp"
#include "platform/window/texture_cache.hpp"

namespace gb {

class Scene;
class TextLabel;
class UiImage;

class CanvasPainter {
public:
    CanvasPainter(QuadBatch& batch, TextureCache& textures, const FontAtlas& font)
        : m_batch(batch), m_textures(textures), m_font(font) {}

    void Draw(const Scene& scene);

    // Text in screen pixels (origin bottom-left) over everything: the window's own messages.
    void DrawScreenText(std::string_view text, Vec2 topLeft, float size, Rgba color, Vec2 screen);
    // A flat rectangle in screen pixels.
    void DrawScreenRect(Vec2 min, Vec2 max, Rgba color, Vec2 screen);

private:
    struct RootCanvas {
        const Canvas* canvas;
        uint64_t created;  // the canvas object's creation number
    };

    void FindRootCanvases(const SceneObject& object);
    void DrawUnder(const SceneObject& object, const Mat4& toClip, FadeState fade, const Canvas& canvas);
    void DrawImage(const UiImage& image, const RectLayout& rect, const Mat4& toClip, float alpha);
    void DrawLabel(const TextLabel& label, const RectLayout& rect, const Mat4& toClip, float alpha, const Canvas& canvas);
    float FontSizeInUnits(float fontSize, const RectLayout& rect, const Mat4& toClip, const Canvas& canvas) const;
    void DrawText(std::string_view text, Vec2 rectMin, Vec2 rectMax, int alignment, float size, const Mat4& toClip,
                  const QuadStyle& style);

    QuadBatch& m_batch;
    TextureCache& m_textures;
    const FontAtlas& m_font;
    const Scene* m_scene = nullptr;
    Vec2 m_screen{1080, 1920};
    std::vector<RootCanvas> m_roots;  // reused from frame to frame
};

// Clip space from screen pixels (origin bottom-left).
Mat4 PixelsToClip(Vec2 screen);

}  // namespace gb
