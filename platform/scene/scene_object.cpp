/*
 * Moves scene objects within their hierarchy and derives world poses from local ones. Only local
 * values are stored, so world reads walk up the parents and world writes are converted into the
 * parent's space first. Writes of the pose or the active flag update the object's own state, then
 * tell the scene's systems and, for activation, the scene itself. Roots have no parent list, so
 * the scene's root list stands in for it wherever siblings are handled.
 */
#include "platform/scene/scene_object.hpp"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/class_registry.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/log.hpp"

namespace gb {

SceneObject::~SceneObject() = default;

std::string SceneObject::Path() const {
    std::string path = name;
    for (const SceneObject* p = m_parent; p; p = p->m_parent) path = p->name + "/" + path;
    return path;
}

void SceneObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    // Under an inactive parent the effective state stays false whatever the own flag says, so
    // nothing is reported then.
    const bool was = m_activeInHierarchy;
    UpdateActiveInHierarchy(m_parent ? m_parent->m_activeInHierarchy : true);
    if (was != m_activeInHierarchy) {
        ReportActivation();
        m_scene->ActivationChanged(*this, m_activeInHierarchy);
    }
}

void SceneObject::ReportTransform() {
    // Set before the loop: a system that takes the report inside its callback clears the flag, and
    // that must not be overwritten afterwards.
    m_transformReported = true;
    for (auto& s : m_scene->m_systems) s->TransformChanged(*this);
}

void SceneObject::ReportActivation() {
    for (auto& s : m_scene->m_systems) s->ActivationChanged(*this);
}

// Recurses parent first, because each child combines its own flag with the value just computed
// here.
void SceneObject::UpdateActiveInHierarchy(bool parentActive) {
    m_activeInHierarchy = parentActive && m_activeSelf;
    for (auto& c : m_components) c->RefreshRunnable();
    for (SceneObject* child : m_children) child->UpdateActiveInHierarchy(m_activeInHierarchy);
}

Vec3 SceneObject::TransformPoint(Vec3 local) const {
    const Vec3 inParent = m_localRotation * (m_localScale * local) + m_localPosition;
    return m_parent ? m_parent->TransformPoint(inParent) : inParent;
}

// Undoes TransformPoint from the outermost parent inwards. With position x 1, scale 2 and no
// rotation, local 3 maps to 7, and back through (7 - 1) / 2 = 3. An axis scaled to zero yields 0
// instead of dividing by it.
Vec3 SceneObject::InverseTransformPoint(Vec3 world) const {
    const Vec3 inParent = m_parent ? m_parent->InverseTransformPoint(world) : world;
    const Vec3 unrotated = glm::inverse(m_localRotation) * (inParent - m_localPosition);
    auto safeDiv = [](float v, float s) { return s != 0.0f ? v / s : 0.0f; };
    return {safeDiv(unrotated.x, m_localScale.x), safeDiv(unrotated.y, m_localScale.y),
            safeDiv(unrotated.z, m_localScale.z)};
}

Vec3 SceneObject::PositionUnderParent() const { return m_parent->TransformPoint(m_localPosition); }

Quat SceneObject::RotationUnderParent() const { return m_parent->Rotation() * m_localRotation; }

// Multiplies per axis and ignores rotation, so it matches the matrix's scale exactly only where no
// rotated object sits under a non-uniform scale.
Vec3 SceneObject::LossyScale() const { return m_parent ? m_parent->LossyScale() * m_localScale : m_localScale; }

void SceneObject::WritePositionUnderParent(Vec3 world) { m_localPosition = m_parent->InverseTransformPoint(world); }

// World is parent times local, so the parent's inverse goes on the left; normalizing keeps
// rounding from building up.
void SceneObject::WriteRotationUnderParent(Quat world) {
    m_localRotation = glm::normalize(glm::inverse(m_parent->Rotation()) * world);
}

void SceneObject::SetPosition(Vec3 world) {
    WritePosition(world);
    TransformWritten();
}

void SceneObject::SetRotation(Quat world) {
    WriteRotation(world);
    TransformWritten();
}

void SceneObject::SetPositionAndRotation(Vec3 world, Quat rotation) {
    SetPosition(world);
    SetRotation(rotation);
}

Mat4 SceneObject::LocalToWorldMatrix() const {
    Mat4 local = glm::translate(Mat4(1.0f), m_localPosition) * glm::mat4_cast(m_localRotation) *
                 glm::scale(Mat4(1.0f), m_localScale);
    return m_parent ? m_parent->LocalToWorldMatrix() * local : local;
}

bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
    for (const SceneObject* o = this; o; o = o->m_parent)
        if (o == &ancestor) return true;
    return false;
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPose) {
    if (parent == m_parent) return;
    if (m_dead) {
        // Taken out of its tree now, it would outlive the sweep that is removing it.
        m_scene->GetLog().Error("SetParent: " + Path() + " is being destroyed and stays where it is");
        return;
    }
    // IsChildOf counts the object itself, so parenting an object to itself is refused here too.
    if (parent && parent->IsChildOf(*this)) {
        m_scene->GetLog().Error("SetParent: " + Path() + " cannot go under its own descendant " + parent->Path());
        return;
    }
    if (parent && &parent->GetScene() != m_scene) {
        m_scene->GetLog().Error("SetParent: " + Path() + " and " + parent->Path() + " belong to different scenes");
        return;
    }
    // Read before m_parent changes, since all three are derived through the old parent.
    const Vec3 worldPosition = Position();
    const Quat worldRotation = Rotation();
    const Vec3 worldScale = LossyScale();

    auto& oldSiblings = m_parent ? m_parent->m_children : m_scene->m_roots;
    oldSiblings.erase(std::find(oldSiblings.begin(), oldSiblings.end(), this));
    m_parent = parent;
    (parent ? parent->m_children : m_scene->m_roots).push_back(this);

    m_scaleWritten = true;  // under a new parent's scale, or given its own again
    if (keepWorldPose) {
        SetPositionAndRotation(worldPosition, worldRotation);
        const Vec3 parentScale = parent ? parent->LossyScale() : Vec3{1, 1, 1};
        // A zero parent scale leaves the world value as the local one. Otherwise world scale 6
        // under a parent scale of 2 becomes local 3.
        auto safeDiv = [](float v, float s) { return s != 0.0f ? v / s : v; };
        m_localScale = {safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                        safeDiv(worldScale.z, parentScale.z)};
    }
    TransformWritten();
    const bool was = m_activeInHierarchy;
    UpdateActiveInHierarchy(parent ? parent->m_activeInHierarchy : true);
    m_scene->HierarchyChanged(*this);
    if (was != m_activeInHierarchy) {
        ReportActivation();
        m_scene->ActivationChanged(*this, m_activeInHierarchy);
    }
}

int SceneObject::SiblingIndex() const {
    const auto& siblings = m_parent ? m_parent->m_children : m_scene->m_roots;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void SceneObject::SetSiblingIndex(int index) {
    auto& siblings = m_parent ? m_parent->m_children : m_scene->m_roots;
    const int last = static_cast<int>(siblings.size()) - 1;
    // Clamped against the size before the erase, so the index is the final position. Moving A in
    // [A, B, C] to 5 gives 2; after the erase that is the end of [B, C], and the result is [B, C,
    // A].
    index = std::clamp(index, 0, last);
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    siblings.insert(siblings.begin() + index, this);
}

void SceneObject::SetAsLastSibling() { SetSiblingIndex(static_cast<int>(m_parent ? m_parent->m_children.size() : m_scene->m_roots.size())); }

// Looks at direct children only; among equal names the first in sibling order wins.
SceneObject* SceneObject::FindChild(std::string_view childName) const {
    for (SceneObject* c : m_children)
        if (c->name == childName) return c;
    return nullptr;
}

Component& SceneObject::AddComponent(std::unique_ptr<Component> component, const ClassInfo& cls) {
    Component& c = *component;
    // Owner and class are set, and the component stored, before the scene hears of it, as
    // ComponentAdded may run Awake, which can already use them.
    c.m_object = this;
    detail::BindClass(c, cls);
    m_components.push_back(std::move(component));
    m_scene->ComponentAdded(c);
    return c;
}

}  // namespace gb
