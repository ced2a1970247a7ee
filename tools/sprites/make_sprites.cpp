// make_sprites: draws the shipped level's pictures and writes them as PNG files.
//
//   make_sprites OUT_DIR [--preview SHEET.png]
//
// Every picture is built from a few filled shapes (discs, rings, rounded boxes, polygons, thick
// lines), each sampled 4x4 times per pixel so that edges are smooth at phone resolution. The
// output is committed under content/sprites; run this again only to change a picture. The same
// program always writes the same bytes.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Colour {
    float r, g, b, a;
};

constexpr Colour Rgb(int r, int g, int b, float a = 1) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }

struct Point {
    float x, y;
};

// A shape answers whether a point (in pixels, origin top-left, y down) lies inside it.
using Shape = std::function<bool(float, float)>;

Shape Disc(float cx, float cy, float r) {
    return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

Shape Ring(float cx, float cy, float inner, float outer) {
    return [=](float x, float y) {
        const float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return d <= outer * outer && d >= inner * inner;
    };
}

Shape Ellipse(float cx, float cy, float rx, float ry) {
    return [=](float x, float y) {
        const float dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1;
    };
}

// An axis-aligned box from (x0, y0) to (x1, y1) with corners rounded by `radius`.
Shape RoundBox(float x0, float y0, float x1, float y1, float radius) {
    return [=](float x, float y) {
        if (x < x0 || x > x1 || y < y0 || y > y1) return false;
        const float cx = std::clamp(x, x0 + radius, x1 - radius);
        const float cy = std::clamp(y, y0 + radius, y1 - radius);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
    };
}

Shape Box(float x0, float y0, float x1, float y1) { return RoundBox(x0, y0, x1, y1, 0); }

Shape Polygon(std::vector<Point> points) {
    return [points = std::move(points)](float x, float y) {
        bool inside = false;
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const Point& a = points[i];
            const Point& b = points[j];
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
        }
        return inside;
    };
}

// A line from a to b, `width` thick, with round ends.
Shape Line(Point a, Point b, float width) {
    return [=](float x, float y) {
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float len2 = dx * dx + dy * dy;
        const float t = len2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0f, 1.0f) : 0;
        const float px = a.x + t * dx - x, py = a.y + t * dy - y;
        return px * px + py * py <= width * width / 4;
    };
}

// An arc of a circle of radius r about (cx, cy), `width` thick, between two angles in degrees
// (0 = right, growing clockwise on screen since y points down).
Shape Arc(float cx, float cy, float r, float width, float fromDeg, float toDeg) {
    return [=](float x, float y) {
        const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
        if (std::abs(d - r) > width / 2) return false;
        float a = std::atan2(y - cy, x - cx) * 180.0f / 3.14159265f;
        if (a < fromDeg) a += 360;
        return a >= fromDeg && a <= toDeg;
    };
}

Shape Union(std::vector<Shape> shapes) {
    return [shapes = std::move(shapes)](float x, float y) {
        for (const auto& s : shapes)
            if (s(x, y)) return true;
        return false;
    };
}

Shape Minus(Shape a, Shape b) {
    return [=](float x, float y) { return a(x, y) && !b(x, y); };
}

Shape Intersect(Shape a, Shape b) {
    return [=](float x, float y) { return a(x, y) && b(x, y); };
}

// A picture being drawn: straight (not premultiplied) RGBA, painted shape over shape.
class Picture {
public:
    Picture(int width, int height) : m_width(width), m_height(height), m_pixels(size_t(width) * height, {0, 0, 0, 0}) {}

    // Paints `colour` wherever `shape` covers the pixel; coverage comes from 4x4 samples.
    void Fill(const Shape& shape, Colour colour) {
        for (int py = 0; py < m_height; ++py)
            for (int px = 0; px < m_width; ++px) {
                int hits = 0;
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx)
                        hits += shape(px + (sx + 0.5f) / kSamples, py + (sy + 0.5f) / kSamples);
                if (hits) Blend(m_pixels[size_t(py) * m_width + px], colour, float(hits) / (kSamples * kSamples));
            }
    }

    // The same shape, drawn `width` pixels wide around its edge only, as an outline.
    void Outline(const Shape& shape, float width, Colour colour) {
        const float w = width;
        Fill([&](float x, float y) {
            if (!shape(x, y)) return false;
            return !shape(x - w, y) || !shape(x + w, y) || !shape(x, y - w) || !shape(x, y + w) ||
                   !shape(x - w * 0.7f, y - w * 0.7f) || !shape(x + w * 0.7f, y + w * 0.7f) ||
                   !shape(x - w * 0.7f, y + w * 0.7f) || !shape(x + w * 0.7f, y - w * 0.7f);
        }, colour);
    }

    // Darkens towards the bottom inside `shape`, for a little depth: `amount` at the lowest row.
    void Shade(const Shape& shape, float top, float bottom, float amount) {
        for (int py = 0; py < m_height; ++py) {
            const float t = std::clamp((py - top) / (bottom - top), 0.0f, 1.0f);
            for (int px = 0; px < m_width; ++px) {
                if (!shape(px + 0.5f, py + 0.5f)) continue;
                Colour& c = m_pixels[size_t(py) * m_width + px];
                const float k = 1 - amount * t;
                c.r *= k, c.g *= k, c.b *= k;
            }
        }
    }

    // Draws another picture over this one with its top-left corner at (ox, oy).
    void Paste(const Picture& other, int ox, int oy) {
        for (int y = 0; y < other.m_height; ++y)
            for (int x = 0; x < other.m_width; ++x) {
                const int tx = ox + x, ty = oy + y;
                if (tx < 0 || ty < 0 || tx >= m_width || ty >= m_height) continue;
                Blend(m_pixels[size_t(ty) * m_width + tx], other.m_pixels[size_t(y) * other.m_width + x], 1);
            }
    }

    bool Write(const std::filesystem::path& file) const {
        std::vector<uint8_t> bytes;
        bytes.reserve(m_pixels.size() * 4);
        for (const Colour& c : m_pixels)
            for (float v : {c.r, c.g, c.b, c.a}) bytes.push_back(uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)));
        return stbi_write_png(file.string().c_str(), m_width, m_height, 4, bytes.data(), m_width * 4) != 0;
    }

private:
    static constexpr int kSamples = 4;

    static void Blend(Colour& dst, Colour src, float coverage) {
        const float a = src.a * coverage;
        const float outA = a + dst.a * (1 - a);
        if (outA <= 0) return;
        dst.r = (src.r * a + dst.r * dst.a * (1 - a)) / outA;
        dst.g = (src.g * a + dst.g * dst.a * (1 - a)) / outA;
        dst.b = (src.b * a + dst.b * dst.a * (1 - a)) / outA;
        dst.a = outA;
    }

    int m_width, m_height;
    std::vector<Colour> m_pixels;
};

constexpr int S = 256;  // the size of a part picture, in pixels

// Palette.
constexpr Colour kInk = Rgb(28, 30, 38);
constexpr Colour kSteel = Rgb(150, 160, 172);
constexpr Colour kSteelDark = Rgb(92, 100, 112);
constexpr Colour kSteelLight = Rgb(205, 212, 220);
constexpr Colour kWood = Rgb(176, 118, 62);
constexpr Colour kWoodDark = Rgb(120, 76, 36);
constexpr Colour kWhite = Rgb(255, 255, 255);

void Rivets(Picture& p, float inset, float r, Colour c) {
    for (float x : {inset, S - inset})
        for (float y : {inset, S - inset}) p.Fill(Disc(x, y, r), c);
}

Picture GridTile() {
    Picture p(S, S);
    const Shape tile = RoundBox(8, 8, S - 8, S - 8, 28);
    p.Fill(tile, Rgb(214, 226, 240, 0.55f));
    p.Outline(tile, 7, Rgb(240, 246, 255, 0.9f));
    p.Fill(Disc(S / 2.0f, S / 2.0f, 10), Rgb(240, 246, 255, 0.6f));
    return p;
}

Picture StackTile() {
    Picture p(S, S);
    const Shape tile = RoundBox(8, 8, S - 8, S - 8, 36);
    p.Fill(tile, Rgb(44, 52, 74, 0.9f));
    p.Outline(tile, 8, Rgb(110, 126, 168));
    return p;
}

Picture Core() {
    Picture p(S, S);
    const Shape body = RoundBox(14, 14, S - 14, S - 14, 30);
    p.Fill(body, Rgb(222, 84, 44));
    p.Shade(body, 14, S - 14, 0.3f);
    p.Outline(body, 9, Rgb(120, 36, 18));
    p.Fill(Disc(128, 128, 66), Rgb(120, 36, 18));
    p.Fill(Disc(128, 128, 54), Rgb(255, 196, 64));
    p.Fill(Disc(128, 128, 34), Rgb(255, 244, 190));
    p.Fill(Disc(114, 112, 12), kWhite);
    Rivets(p, 38, 10, Rgb(255, 210, 170));
    return p;
}

Picture Wheel() {
    Picture p(S, S);
    const float c = S / 2.0f;
    p.Fill(Disc(c, c, 118), kInk);
    // Tread: notches cut round the tyre's edge.
    for (int i = 0; i < 16; ++i) {
        const float a = i * 3.14159265f * 2 / 16;
        const Point out{c + std::cos(a) * 124, c + std::sin(a) * 124};
        const Point in{c + std::cos(a) * 104, c + std::sin(a) * 104};
        p.Fill(Line(in, out, 16), kInk);
    }
    p.Fill(Ring(c, c, 100, 108), Rgb(60, 62, 72));
    p.Fill(Disc(c, c, 70), kSteel);
    p.Fill(Ring(c, c, 58, 70), kSteelLight);
    for (int i = 0; i < 5; ++i) {
        const float a = i * 3.14159265f * 2 / 5 - 3.14159265f / 2;
        p.Fill(Line({c, c}, {c + std::cos(a) * 60, c + std::sin(a) * 60}, 14), kSteelDark);
    }
    p.Fill(Disc(c, c, 24), kSteelDark);
    p.Fill(Disc(c, c, 12), kSteelLight);
    return p;
}

Picture SmallBlock() {
    Picture p(S, S);
    // A wooden crate, smaller than its tile.
    const Shape crate = RoundBox(42, 42, S - 42, S - 42, 10);
    p.Fill(crate, kWood);
    for (float y : {84.0f, 128.0f, 172.0f}) p.Fill(Box(42, y - 2, S - 42, y + 2), kWoodDark);
    p.Fill(Line({60, S - 60.0f}, {S - 60.0f, 60}, 20), Rgb(150, 98, 48));
    const Shape frame = Minus(crate, Box(62, 62, S - 62, S - 62));
    p.Fill(frame, Rgb(140, 90, 44));
    p.Outline(crate, 6, kWoodDark);
    Rivets(p, 54, 6, Rgb(70, 50, 30));
    return p;
}

Picture LargeBlock() {
    Picture p(S, S);
    // A steel armour plate, filling its tile.
    const Shape plate = RoundBox(10, 10, S - 10, S - 10, 18);
    p.Fill(plate, kSteel);
    p.Shade(plate, 10, S - 10, 0.25f);
    p.Fill(Intersect(plate, Polygon({{0, 0}, {S, 0}, {S / 2.0f, S / 2.0f}})), Rgb(255, 255, 255, 0.18f));
    p.Fill(Intersect(plate, Polygon({{0, S}, {S, S}, {S / 2.0f, S / 2.0f}})), Rgb(0, 0, 0, 0.15f));
    p.Fill(RoundBox(52, 52, S - 52, S - 52, 10), kSteelLight);
    p.Outline(RoundBox(52, 52, S - 52, S - 52, 10), 5, kSteelDark);
    p.Outline(plate, 8, kSteelDark);
    Rivets(p, 30, 9, kSteelDark);
    return p;
}

// The block a weapon is bolted to: drawn beneath the weapon's own picture.
Picture WeaponMount() {
    Picture p(S, S);
    const Shape plate = RoundBox(22, 22, S - 22, S - 22, 20);
    p.Fill(plate, Rgb(74, 84, 100));
    p.Shade(plate, 22, S - 22, 0.25f);
    for (int i = -2; i <= 2; ++i)
        p.Fill(Intersect(plate, Line({40.0f + i * 44, S - 40.0f}, {80.0f + i * 44, 40}, 10)), Rgb(90, 102, 120));
    p.Fill(Minus(plate, RoundBox(38, 38, S - 38, S - 38, 12)), Rgb(58, 66, 80));
    p.Outline(plate, 6, Rgb(34, 38, 48));
    Rivets(p, 40, 8, Rgb(130, 140, 156));
    return p;
}

// Weapons point right, towards the opponent.
Picture Crossbow() {
    Picture p(S, S);
    // The stock, the bow's limbs curving back from the front, the string and a bolt ready to fly.
    p.Fill(RoundBox(36, 114, 196, 142, 10), kWood);
    p.Outline(RoundBox(36, 114, 196, 142, 10), 5, kWoodDark);
    p.Fill(Box(60, 142, 84, 176), kWoodDark);
    p.Fill(Arc(120, 128, 96, 18, 300, 420), Rgb(70, 48, 28));
    p.Fill(Arc(120, 128, 96, 8, 300, 420), Rgb(160, 112, 60));
    const Point top{120 + 96 * std::cos(-60 * 3.14159265f / 180), 128 + 96 * std::sin(-60 * 3.14159265f / 180)};
    const Point bottom{top.x, 256 - top.y};
    p.Fill(Line(top, {110, 128}, 4), Rgb(235, 235, 225));
    p.Fill(Line(bottom, {110, 128}, 4), Rgb(235, 235, 225));
    p.Fill(Line({104, 128}, {214, 128}, 8), kSteelLight);
    p.Fill(Polygon({{240, 128}, {206, 110}, {206, 146}}), kSteelLight);
    p.Outline(Polygon({{240, 128}, {206, 110}, {206, 146}}), 3, kSteelDark);
    p.Fill(Polygon({{104, 128}, {90, 114}, {84, 114}, {96, 128}, {84, 142}, {90, 142}}), Rgb(220, 60, 50));
    return p;
}

Picture BoxingGlove() {
    Picture p(S, S);
    // A spring arm from the left ending in a red glove.
    std::vector<Point> zig;
    for (int i = 0; i <= 6; ++i) zig.push_back({24.0f + i * 14, i % 2 ? 108.0f : 148.0f});
    for (size_t i = 0; i + 1 < zig.size(); ++i) p.Fill(Line(zig[i], zig[i + 1], 9), kSteelLight);
    const Colour red = Rgb(214, 36, 40), redDark = Rgb(130, 16, 22);
    const Shape glove = Union({Ellipse(172, 128, 62, 70), Ellipse(150, 178, 34, 24)});
    p.Fill(glove, red);
    p.Shade(glove, 60, 200, 0.3f);
    p.Outline(glove, 6, redDark);
    p.Fill(Arc(172, 128, 44, 6, 200, 260), redDark);
    p.Fill(Ellipse(186, 98, 18, 12), Rgb(255, 140, 140));
    const Shape cuff = RoundBox(100, 82, 130, 174, 8);
    p.Fill(cuff, Rgb(245, 245, 240));
    p.Outline(cuff, 4, Rgb(170, 170, 160));
    p.Fill(Box(104, 124, 126, 132), Rgb(200, 40, 40));
    return p;
}

Picture Mace() {
    Picture p(S, S);
    // A handle from the left and a spiked steel ball.
    p.Fill(Line({20, 128}, {130, 128}, 22), kWoodDark);
    p.Fill(Line({20, 128}, {130, 128}, 12), kWood);
    p.Fill(Box(118, 112, 134, 144), kSteelDark);
    const float cx = 176, cy = 128;
    for (int i = 0; i < 10; ++i) {
        const float a = i * 3.14159265f * 2 / 10;
        const float ca = std::cos(a), sa = std::sin(a);
        p.Fill(Polygon({{cx + ca * 76, cy + sa * 76},
                        {cx + ca * 40 - sa * 14, cy + sa * 40 + ca * 14},
                        {cx + ca * 40 + sa * 14, cy + sa * 40 - ca * 14}}),
               kSteelLight);
    }
    p.Fill(Disc(cx, cy, 48), kSteel);
    p.Shade(Disc(cx, cy, 48), 80, 176, 0.35f);
    p.Outline(Disc(cx, cy, 48), 5, kSteelDark);
    p.Fill(Disc(cx - 16, cy - 18, 10), kSteelLight);
    return p;
}

Picture Flamethrower() {
    Picture p(S, S);
    // A fuel tank, a nozzle pointing right and a tongue of flame.
    const Shape tank = RoundBox(24, 92, 104, 190, 30);
    p.Fill(tank, Rgb(200, 46, 40));
    p.Shade(tank, 92, 190, 0.3f);
    p.Outline(tank, 5, Rgb(110, 20, 20));
    p.Fill(Box(30, 126, 98, 136), Rgb(250, 210, 60));
    p.Fill(RoundBox(96, 118, 158, 146, 6), kSteelDark);
    p.Fill(RoundBox(150, 110, 170, 154, 4), kSteel);
    const Shape flame = Polygon({{166, 132}, {196, 96}, {214, 112}, {250, 88}, {236, 128}, {252, 160}, {214, 150},
                                 {196, 170}});
    p.Fill(flame, Rgb(255, 112, 24));
    p.Fill(Polygon({{170, 132}, {198, 112}, {226, 124}, {234, 140}, {204, 150}}), Rgb(255, 214, 60));
    p.Fill(Ellipse(190, 132, 16, 8), Rgb(255, 250, 210));
    return p;
}

Picture Hand() {
    Picture p(S, S);
    // A hand pointing up with its index finger, as on a touch screen.
    const Colour skin = Rgb(255, 214, 178), line = Rgb(120, 70, 44);
    const Shape finger = RoundBox(100, 20, 140, 150, 20);
    const Shape fist = RoundBox(76, 112, 200, 212, 34);
    const Shape thumb = RoundBox(52, 132, 110, 172, 20);
    const Shape cuff = Box(96, 206, 190, 246);
    const Shape hand = Union({finger, fist, thumb});
    p.Fill(cuff, Rgb(70, 120, 220));
    p.Outline(cuff, 5, Rgb(30, 60, 130));
    p.Fill(hand, skin);
    p.Outline(hand, 6, line);
    for (float x : {148.0f, 174.0f}) p.Fill(Line({x, 120}, {x, 150}, 5), line);
    p.Fill(Line({106, 150}, {134, 150}, 4), line);
    p.Fill(Ellipse(120, 36, 10, 8), Rgb(255, 236, 222));
    return p;
}

Picture Coin() {
    Picture p(S, S);
    const float c = S / 2.0f;
    p.Fill(Disc(c, c, 116), Rgb(196, 140, 20));
    p.Fill(Disc(c, c, 100), Rgb(250, 200, 50));
    p.Fill(Ring(c, c, 78, 86), Rgb(214, 158, 28));
    // A star stamped in the middle.
    std::vector<Point> star;
    for (int i = 0; i < 10; ++i) {
        const float a = -3.14159265f / 2 + i * 3.14159265f / 5;
        const float r = i % 2 ? 26 : 60;
        star.push_back({c + std::cos(a) * r, c + 6 + std::sin(a) * r});
    }
    p.Fill(Polygon(star), Rgb(214, 158, 28));
    p.Fill(Ellipse(c - 40, c - 52, 22, 12), Rgb(255, 240, 170, 0.8f));
    return p;
}

// Plain pictures that a UiImage's colour tints: a white shape on transparency.
Picture Tintable(int w, int h, float radius, float border) {
    Picture p(w, h);
    const Shape shape = RoundBox(4, 4, w - 4.0f, h - 4.0f, radius);
    p.Fill(shape, kWhite);
    if (border > 0) p.Outline(shape, border, Rgb(200, 200, 200));
    return p;
}

Picture FightButton() {
    Picture p(512, 192);
    const Shape button = RoundBox(6, 6, 506, 186, 60);
    p.Fill(button, Rgb(70, 190, 70));
    p.Fill(RoundBox(6, 6, 506, 100, 60), Rgb(120, 225, 110));
    p.Shade(button, 6, 186, 0.25f);
    p.Outline(button, 10, Rgb(30, 110, 40));
    return p;
}

Picture Badge() {
    Picture p(128, 128);
    p.Fill(Disc(64, 64, 60), kWhite);
    p.Fill(Disc(64, 64, 50), Rgb(226, 52, 52));
    return p;
}

struct Output {
    const char* name;
    Picture (*draw)();
};

// A sheet of every picture on the level's backdrop colour, the weapons over their mount and the
// parts over a grid tile, as the player sees them: for looking at the set in one go.
Picture PreviewSheet(const std::vector<std::pair<std::string, Picture>>& pictures) {
    auto find = [&](const std::string& name) -> const Picture& {
        for (const auto& [n, p] : pictures)
            if (n == name) return p;
        return pictures.front().second;
    };
    constexpr int kColumns = 6;
    const int rows = int(pictures.size() + kColumns - 1) / kColumns;
    Picture sheet(kColumns * S, rows * S);
    sheet.Fill(Box(0, 0, kColumns * S, rows * S), Rgb(46, 86, 120));
    int i = 0;
    for (const auto& [name, picture] : pictures) {
        const int x = (i % kColumns) * S, y = (i / kColumns) * S;
        const bool part = name == "core" || name == "wheel" || name.rfind("block", 0) == 0 || name == "crossbow" ||
                          name == "boxing_glove" || name == "mace" || name == "flamethrower";
        if (part) sheet.Paste(find("tile"), x, y);
        if (name == "crossbow" || name == "boxing_glove" || name == "mace" || name == "flamethrower")
            sheet.Paste(find("weapon_mount"), x, y);
        sheet.Paste(picture, x, y);
        ++i;
    }
    return sheet;
}

}  // namespace

int main(int argc, char** argv) {
    const bool preview = argc == 4 && std::string(argv[2]) == "--preview";
    if (argc != 2 && !preview) {
        std::fprintf(stderr, "usage: make_sprites OUT_DIR [--preview SHEET.png]\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const Output outputs[] = {
        {"tile", GridTile},
        {"stack_tile", StackTile},
        {"core", Core},
        {"wheel", Wheel},
        {"block_small", SmallBlock},
        {"block_large", LargeBlock},
        {"weapon_mount", WeaponMount},
        {"crossbow", Crossbow},
        {"boxing_glove", BoxingGlove},
        {"mace", Mace},
        {"flamethrower", Flamethrower},
        {"hand", Hand},
        {"coin", Coin},
        {"fight_button", FightButton},
        {"badge", Badge},
        {"button", [] { return Tintable(384, 160, 40, 6); }},
        {"panel", [] { return Tintable(256, 256, 48, 0); }},
        {"bar", [] { return Tintable(512, 48, 22, 0); }},
    };
    int failures = 0;
    std::vector<std::pair<std::string, Picture>> drawn;
    for (const Output& o : outputs) {
        const auto file = dir / (std::string(o.name) + ".png");
        drawn.emplace_back(o.name, o.draw());
        if (!drawn.back().second.Write(file)) {
            std::fprintf(stderr, "make_sprites: cannot write %s\n", file.string().c_str());
            ++failures;
        }
    }
    if (preview && !PreviewSheet(drawn).Write(argv[3])) {
        std::fprintf(stderr, "make_sprites: cannot write %s\n", argv[3]);
        ++failures;
    }
    std::printf("make_sprites: %d pictures in %s\n", int(std::size(outputs)) - failures, dir.string().c_str());
    return failures ? 1 : 0;
}
