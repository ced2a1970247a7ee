#pragma once
// MeshRenderer: draws one of the built-in shapes at its object's transform, in the colour of its
// own material. Each renderer holds its own material instance, made from the configured colour
// when the renderer wakes, so fading one section's alpha never touches another's.
//
// Shapes at scale 1: a box of 1 x 1 x 1, a sphere of diameter 1, a cylinder and a capsule of
// diameter 1 and height 2 along y, a plane of 10 x 10 lying in x-z facing +y (the ground).
#include "platform/math/math_types.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/field_codec.hpp"

namespace gb {

enum class MeshShape { Box, Sphere, Cylinder, Capsule, Plane };

// What a renderer is drawn with. Alpha below 1 blends the shape over what lies behind it.
struct Material {
    Rgba color;
};

// A material is written and dumped as its colour.
template <>
struct FieldCodec<Material> {
    static constexpr bool kHasReferences = false;
    static void Load(const Json& v, Material& out, LoadContext& ctx) { FieldCodec<Rgba>::Load(v, out.color, ctx); }
    static Json Dump(const Material& m) { return FieldCodec<Rgba>::Dump(m.color); }
};

class MeshRenderer final : public Component {
public:
    // Configured in the level data.
    MeshShape mesh = MeshShape::Box;
    Rgba color;  // the material's colour when the renderer wakes

    void Awake() override;

    // This renderer's own material instance.
    Material& GetMaterial() { return m_material; }
    const Material& GetMaterial() const { return m_material; }

    // For the class registration, which reaches fields by member pointer.
    static auto MaterialField() { return &MeshRenderer::m_material; }

private:
    // Runtime.
    Material m_material;
};

}  // namespace gb

GB_ENUM_NAMES(gb::MeshShape, "box", "sphere", "cylinder", "capsule", "plane");
