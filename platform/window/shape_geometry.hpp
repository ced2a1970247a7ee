#pragma once
// ShapeGeometry: the triangles of the mesh renderers' built-in shapes, with normals for lighting,
// in the sizes MeshRenderer documents. Built once per window; each shape is one indexed draw.
#include <cstdint>
#include <vector>

#include "platform/math/math_types.hpp"
#include "platform/render/mesh_renderer.hpp"

namespace gb {

struct ShapeVertex {
    Vec3 position;
    Vec3 normal;
};

struct ShapeGeometry {
    std::vector<ShapeVertex> vertices;
    std::vector<uint16_t> indices;  // triangles, counter-clockwise seen from outside

    static ShapeGeometry Make(MeshShape shape);
};

}  // namespace gb
