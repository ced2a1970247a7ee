/*
 * Registers the renderer's fields by name and fills its material on waking.
 */
#include "platform/render/mesh_renderer.hpp"

#include "platform/scene/class_registry.hpp"

namespace gb {

GB_REGISTER_COMPONENT(MeshRenderer) {
    cls.Field("mesh", &MeshRenderer::mesh);
    cls.Field("color", &MeshRenderer::color);
    cls.Field("materialColor", MeshRenderer::MaterialField(), FieldRole::Runtime);
}

// Copied once here, so later writes to color don't reach the material.
void MeshRenderer::Awake() { m_material.color = color; }

}  // namespace gb
