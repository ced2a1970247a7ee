// The built-in shapes: the sizes MeshRenderer promises, unit normals pointing outwards, and
// indices that stay inside the vertices.
#include "platform/window/shape_geometry.hpp"

#include <gtest/gtest.h>

namespace gb {
namespace {

struct ShapeCase {
    const char* name;
    MeshShape shape;
    Vec3 size;  // extent along x, y, z
};
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class Shapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, HaveTheirSizeAndOutwardNormals) {
    const ShapeGeometry g = ShapeGeometry::Make(GetParam().shape);
    ASSERT_FALSE(g.vertices.empty());
    ASSERT_EQ(g.indices.size() % 3, 0u);
    Vec3 lo(1e9f), hi(-1e9f);
    for (const ShapeVertex& v : g.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
        EXPECT_NEAR(glm::length(v.normal), 1, 1e-5);
        // Every shape is convex about its centre, or flat: normals never point inwards.
        EXPECT_GE(glm::dot(v.normal, v.position), -1e-5) << v.position.x << " " << v.position.y << " " << v.position.z;
    }
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(hi[axis] - lo[axis], GetParam().size[axis], 1e-4) << axis;
    EXPECT_NEAR(glm::length(lo + hi), 0, 1e-4) << "not centred on its object";
    for (uint16_t i : g.indices) EXPECT_LT(i, g.vertices.size());
}

INSTANTIATE_TEST_SUITE_P(Window, Shapes,
                         ::testing::Values(ShapeCase{"Box", MeshShape::Box, {1, 1, 1}},
                                           ShapeCase{"Sphere", MeshShape::Sphere, {1, 1, 1}},
                                           ShapeCase{"Cylinder", MeshShape::Cylinder, {1, 2, 1}},
                                           ShapeCase{"Capsule", MeshShape::Capsule, {1, 2, 1}},
                                           ShapeCase{"Plane", MeshShape::Plane, {10, 0, 10}}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace gb
