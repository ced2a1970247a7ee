/*
 * Turns a scene's canvases into textured quads, added to the batch back to front. Draw gathers and
 * sorts the root canvases and gives each one matrix to clip space, which DrawUnder carries down
 * the object tree with the fade gathered so far. Draw sets the scene and the screen size before
 * that walk, since DrawImage takes its log from the one and world labels are measured with the
 * other. The screen-space helpers use neither and are given the screen size.
 */
#include "platform/window/canvas_painter.hpp"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/scene.hpp"
#include "platform/services/input.hpp"
#include "platform/ui/text_label.hpp"
#include "platform/ui/ui_image.hpp"
#include "platform/ui/ui_layout.hpp"

namespace gb {

namespace {

// Pictures load top row first: the rect's bottom-left corner shows the picture's last row.
constexpr Vec2 kPictureUv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};

Rgba Faded(Rgba color, float alpha) {
    color.a *= alpha;
    return color;
}

// Corners run anticlockwise from the bottom left in the object's z = 0 plane; the uv arrays passed
// with them to the batch follow the same order.
void ClipCorners(const Mat4& toClip, Vec2 min, Vec2 max, Vec4 (&clip)[4]) {
    clip[0] = toClip * Vec4(min.x, min.y, 0, 1);
    clip[1] = toClip * Vec4(max.x, min.y, 0, 1);
    clip[2] = toClip * Vec4(max.x, max.y, 0, 1);
    clip[3] = toClip * Vec4(min.x, max.y, 0, 1);
}

// Behind the camera a corner cannot be drawn; such a quad is left out, as hit tests leave it out.
bool InFront(const Vec4 (&clip)[4]) {
    return std::all_of(std::begin(clip), std::end(clip), [](const Vec4& c) { return c.w > 0; });
}

}  // namespace

// With y up, a screen 1080 wide takes x = 540 to clip 0 and x = 1080 to 1.
Mat4 PixelsToClip(Vec2 screen) { return glm::ortho(0.0f, screen.x, 0.0f, screen.y, -1.0f, 1.0f); }

void CanvasPainter::FindRootCanvases(const SceneObject& object) {
    if (!object.ActiveInHierarchy()) return;
    for (const auto& c : object.Components())
        if (&c->Class() == &ClassOf<Canvas>() && c->Enabled()) {
            const auto& canvas = static_cast<const Canvas&>(*c);
            // A canvas that is not its object's root is left out here: the walk from its root
            // canvas draws the objects under it, so listing it would draw them twice.
            if (Canvas::RootOf(object) == &canvas) m_roots.push_back({&canvas, object.Uid()});
        }
    for (const SceneObject* child : object.Children()) FindRootCanvases(*child);
}

void CanvasPainter::Draw(const Scene& scene) {
    m_scene = &scene;
    m_roots.clear();
    for (const SceneObject* root : scene.Roots()) FindRootCanvases(*root);
    // Ties go by age, so that the newer canvas is on top where the event system finds it first.
    std::sort(m_roots.begin(), m_roots.end(), [](const RootCanvas& a, const RootCanvas& b) {
        if (a.canvas->sortingOrder != b.canvas->sortingOrder) return a.canvas->sortingOrder < b.canvas->sortingOrder;
        return a.created < b.created;
    });
    const Input* input = scene.GetServices().input;
    m_screen = input ? input->ScreenSize() : Vec2(Input::kDefaultWidth, Input::kDefaultHeight);
    for (const RootCanvas& root : m_roots) {
        CanvasView view;
        if (!root.canvas->MakeView(view)) continue;
        // A world canvas's projection already ends in clip space; a screen canvas's ends in pixels
        // and needs the second step.
        const Mat4 toClip = root.canvas->IsWorldSpace() ? view.Projection() : PixelsToClip(m_screen) * view.Projection();
        const SceneObject& object = root.canvas->Object();
        // The walk starts at the canvas, so the fade of the groups above it comes in here;
        // DrawUnder adds the canvas object's own.
        const FadeState above = object.Parent() ? EffectiveFade(*object.Parent()) : FadeState{};
        DrawUnder(object, toClip, above, *root.canvas);
    }
}

void CanvasPainter::DrawUnder(const SceneObject& object, const Mat4& toClip, FadeState fade, const Canvas& canvas) {
    if (!object.ActiveInHierarchy()) return;
    // The fade is a copy, so a group dims its own subtree and leaves its siblings alone.
    fade.IncludeObject(object);
    if (fade.alpha <= 0) return;  // nothing below a fully faded group shows
    const RectLayout rect = &object == &canvas.Object() ? canvas.OwnRect() : object.rect;
    for (const auto& c : object.Components()) {
        if (!c->Enabled()) continue;
        if (&c->Class() == &ClassOf<UiImage>()) DrawImage(static_cast<const UiImage&>(*c), rect, toClip, fade.alpha);
        else if (&c->Class() == &ClassOf<TextLabel>())
            DrawLabel(static_cast<const TextLabel&>(*c), rect, toClip, fade.alpha, canvas);
    }
    for (const SceneObject* child : object.Children()) DrawUnder(*child, ChildMatrix(toClip, *child), fade, canvas);
}

void CanvasPainter::DrawImage(const UiImage& image, const RectLayout& rect, const Mat4& toClip, float alpha) {
    QuadStyle style;
    style.color = Faded(image.color, alpha);
    // This skips only the image itself; DrawUnder still goes on to its children.
    if (style.color.a <= 0 || image.FillAmount() <= 0) return;
    style.texture = image.sprite ? m_textures.Get(image.sprite->file, m_scene->GetLog()) : m_textures.White();
    style.fillMethod = image.fillMethod;
    style.fillAmount = image.FillAmount();
    Vec4 clip[4];
    ClipCorners(toClip, RectMin(rect), RectMax(rect), clip);
    if (InFront(clip)) m_batch.Add(style, clip, kPictureUv);
}

// A world canvas measures in world units, but a label's size is in pixels: there it is the
// size the text shows at on the screen, measured where the label stands.
float CanvasPainter::FontSizeInUnits(float fontSize, const RectLayout& rect, const Mat4& toClip, const Canvas& canvas) const {
    if (!canvas.IsWorldSpace()) return fontSize;
    const Vec2 centre = (RectMin(rect) + RectMax(rect)) * 0.5f;
    const Vec4 a = toClip * Vec4(centre, 0, 1), b = toClip * Vec4(centre + Vec2(0, 1), 0, 1);
    // Both points need w above 0 for the divisions below; otherwise, NaN included, the size stays
    // unconverted.
    if (!(a.w > 0 && b.w > 0)) return fontSize;
    // Clip coordinates span 2 across the screen, hence the half. On a screen 1920 high, a unit
    // covering 0.1 in clip y comes to 96 pixels, so a font size of 48 becomes 0.5 units.
    const float pixelsPerUnit = glm::length((Vec2(b) / b.w - Vec2(a) / a.w) * 0.5f * m_screen);
    return pixelsPerUnit > 0 ? fontSize / pixelsPerUnit : fontSize;
}

void CanvasPainter::DrawLabel(const TextLabel& label, const RectLayout& rect, const Mat4& toClip, float alpha,
                              const Canvas& canvas) {
    if (label.text.empty() || !m_font.Loaded()) return;
    QuadStyle style;
    style.texture = m_font.Texture();
    style.read = QuadTexture::Coverage;
    style.color = Faded(label.color, alpha);
    if (style.color.a <= 0) return;
    const float size = FontSizeInUnits(static_cast<float>(label.fontSize), rect, toClip, canvas);
    DrawText(label.text, RectMin(rect), RectMax(rect), static_cast<int>(label.alignment), size, toClip, style);
}

// Alignment is a 3x3 grid in TextAlignment's order: rows upper, middle, lower; columns left,
// centre, right. Lines break at '\n'; the block of lines is placed as a whole.
void CanvasPainter::DrawText(std::string_view text, Vec2 rectMin, Vec2 rectMax, int alignment, float size,
                             const Mat4& toClip, const QuadStyle& style) {
    const int row = alignment / 3, column = alignment % 3;
    const size_t lineCount = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    const float ascent = m_font.Ascent(size), lineHeight = m_font.LineHeight(size);
    const float blockHeight = ascent - m_font.Descent(size) + static_cast<float>(lineCount - 1) * lineHeight;
    const float top = row == 0 ? rectMax.y : row == 1 ? (rectMin.y + rectMax.y + blockHeight) * 0.5f : rectMin.y + blockHeight;
    float baseline = top - ascent;
    // A start equal to the size is the empty line after a final '\n', which lineCount counts too;
    // one past it ends the loop.
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        const float width = m_font.Width(line, size);
        const float left = column == 0 ? rectMin.x : column == 1 ? (rectMin.x + rectMax.x - width) * 0.5f : rectMax.x - width;
        m_font.ForEachGlyph(line, size, {left, baseline}, [&](const GlyphQuad& q) {
            Vec4 clip[4];
            ClipCorners(toClip, q.min, q.max, clip);
            if (!InFront(clip)) return;
            const Vec2 uv[4] = {q.uvMin, {q.uvMax.x, q.uvMin.y}, q.uvMax, {q.uvMin.x, q.uvMax.y}};
            m_batch.Add(style, clip, uv);
        });
        baseline -= lineHeight;
        start = end + 1;
    }
}

void CanvasPainter::DrawScreenText(std::string_view text, Vec2 topLeft, float size, Rgba color, Vec2 screen) {
    if (!m_font.Loaded()) return;
    QuadStyle style;
    style.texture = m_font.Texture();
    style.read = QuadTexture::Coverage;
    style.color = color;
    // The rect runs from the bottom of the screen up to topLeft.y; upper-left alignment uses only
    // its left and top edges, and long lines are not wrapped.
    DrawText(text, {topLeft.x, 0}, {screen.x, topLeft.y}, static_cast<int>(TextAlignment::UpperLeft), size,
             PixelsToClip(screen), style);
}

void CanvasPainter::DrawScreenRect(Vec2 min, Vec2 max, Rgba color, Vec2 screen) {
    QuadStyle style;
    style.texture = m_textures.White();
    style.color = color;
    Vec4 clip[4];
    // The orthographic matrix keeps w at 1, so no InFront test is needed.
    ClipCorners(PixelsToClip(screen), min, max, clip);
    m_batch.Add(style, clip, kPictureUv);
}

}  // namespace gb
