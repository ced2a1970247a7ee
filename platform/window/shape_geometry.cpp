/*
 * Builds the vertices and triangles of each built-in shape on the CPU, centred on the origin.
 * Round shapes come from sweeping a profile about the y axis, with flat discs as the cylinder's
 * caps; boxes and planes come from single quads. Every helper appends to the geometry it is given
 * and offsets its indices by the vertices already there, so parts can be stacked in one mesh.
 * Indices are 16-bit, which limits a shape to 65536 vertices.
 */
#include "platform/window/shape_geometry.hpp"

#include <cmath>

namespace gb {

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kSegments = 24;  // around a round shape
constexpr int kRings = 12;     // pole to pole of a sphere

// The corners' order sets the winding, and `normal` is stored as given, so the caller must make
// the two agree.
void AddQuad(ShapeGeometry& g, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 normal) {
    const auto base = static_cast<uint16_t>(g.vertices.size());
    for (Vec3 p : {a, b, c, d}) g.vertices.push_back({p, normal});
    for (int i : {0, 1, 2, 0, 2, 3}) g.indices.push_back(static_cast<uint16_t>(base + i));
}

// Each face has four vertices of its own, 24 in all, because the corners shared by three faces
// need three different normals.
ShapeGeometry Box() {
    ShapeGeometry g;
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f}) {
            // For axis 0 and side 1, n is (1, 0, 0), u is (0, 0.5, 0) and v is (0, 0, 0.5), and u
            // cross v points along n. On the opposite side n flips, so u and v have to trade
            // places.
            Vec3 n(0), u(0), v(0);
            n[axis] = side;
            u[(axis + 1) % 3] = h;
            v[(axis + 2) % 3] = h;
            if (side < 0) std::swap(u, v);  // keep the winding outward
            const Vec3 c = n * h;
            AddQuad(g, c - u - v, c + u - v, c + u + v, c - u + v, n);
        }
    return g;
}

// A surface of revolution about y: `profile(t)` gives (radius, height) and the profile's normal
// (radial, vertical) for t from 0 (bottom) to 1 (top).
template <class Profile>
void AddRevolved(ShapeGeometry& g, int steps, Profile&& profile) {
    const auto base = static_cast<uint16_t>(g.vertices.size());
    for (int i = 0; i <= steps; ++i) {
        Vec2 point, normal;
        profile(static_cast<float>(i) / static_cast<float>(steps), point, normal);
        // The last column repeats the position of the first, so a row has 25 vertices and the
        // index loop can use s + 1 without wrapping round.
        for (int s = 0; s <= kSegments; ++s) {
            const float a = 2 * kPi * static_cast<float>(s) / kSegments;
            const float cx = std::cos(a), sz = std::sin(a);
            // The profile normal is a unit vector, so its revolved copy is one too.
            g.vertices.push_back({{point.x * cx, point.y, point.x * sz}, {normal.x * cx, normal.y, normal.x * sz}});
        }
    }
    for (int i = 0; i < steps; ++i)
        for (int s = 0; s < kSegments; ++s) {
            // With base 0, step 1 and segment 2, row is 25 + 2 = 27 and up is 52, the vertex
            // straight above it. The winding faces outward only if the profile runs from bottom to
            // top.
            const auto row = static_cast<uint16_t>(base + i * (kSegments + 1) + s);
            const auto up = static_cast<uint16_t>(row + kSegments + 1);
            for (uint16_t k : {row, up, static_cast<uint16_t>(row + 1), static_cast<uint16_t>(row + 1), up, static_cast<uint16_t>(up + 1)})
                g.indices.push_back(k);
        }
}

// A fan around a centre vertex. The rim has its own vertices, since the cap's normal is vertical
// while the side's is horizontal at the same place.
void AddDisc(ShapeGeometry& g, float y, float radius, float facing) {
    const auto centre = static_cast<uint16_t>(g.vertices.size());
    g.vertices.push_back({{0, y, 0}, {0, facing, 0}});
    for (int s = 0; s <= kSegments; ++s) {
        const float a = 2 * kPi * static_cast<float>(s) / kSegments;
        g.vertices.push_back({{radius * std::cos(a), y, radius * std::sin(a)}, {0, facing, 0}});
    }
    for (int s = 0; s < kSegments; ++s) {
        const auto a = static_cast<uint16_t>(centre + 1 + s), b = static_cast<uint16_t>(a + 1);
        // Angles run from x towards z, which is clockwise seen from above, so an upward disc takes
        // each rim pair in reverse.
        if (facing > 0) {
            for (uint16_t k : {centre, b, a}) g.indices.push_back(k);
        } else {
            for (uint16_t k : {centre, a, b}) g.indices.push_back(k);
        }
    }
}

// Half a sphere of `radius` centred at height `y`, the top one when `top`.
void AddDome(ShapeGeometry& g, float radius, float y, bool top) {
    AddRevolved(g, kRings / 2, [&](float t, Vec2& point, Vec2& normal) {
        // Both halves go upward in latitude, as AddRevolved's winding needs: the top one from 0 to
        // 90 degrees, the bottom one from -90 to 0.
        const float lat = top ? t * kPi / 2 : -kPi / 2 + t * kPi / 2;
        normal = {std::cos(lat), std::sin(lat)};
        point = {radius * normal.x, y + radius * normal.y};
    });
}

}  // namespace

ShapeGeometry ShapeGeometry::Make(MeshShape shape) {
    ShapeGeometry g;
    switch (shape) {
        case MeshShape::Box: return Box();
        case MeshShape::Sphere:
            AddRevolved(g, kRings, [](float t, Vec2& point, Vec2& normal) {
                const float lat = -kPi / 2 + t * kPi;
                normal = {std::cos(lat), std::sin(lat)};
                point = normal * 0.5f;
            });
            return g;
        case MeshShape::Cylinder:
            // The side is straight, so one step with two rows is enough. Heights run from -1 to 1.
            AddRevolved(g, 1, [](float t, Vec2& point, Vec2& normal) {
                point = {0.5f, -1.0f + 2.0f * t};
                normal = {1, 0};
            });
            AddDisc(g, 1, 0.5f, 1);
            AddDisc(g, -1, 0.5f, -1);
            return g;
        case MeshShape::Capsule:
            // The bottom dome covers heights -1 to -0.5, the tube -0.5 to 0.5 and the top dome 0.5
            // to 1, so the capsule is 2 high.
            AddDome(g, 0.5f, -0.5f, false);
            AddRevolved(g, 1, [](float t, Vec2& point, Vec2& normal) {
                point = {0.5f, -0.5f + t};
                normal = {1, 0};
            });
            AddDome(g, 0.5f, 0.5f, true);
            return g;
        case MeshShape::Plane:
            AddQuad(g, {-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {0, 1, 0});
            return g;
    }
    // Reached only by a value outside the cases above, which gets an empty geometry.
    return g;
}

}  // namespace gb
