/*
 * Independent helpers for text, sorting, visibility, child components and angles, none keeping
 * state between calls. The collider and body setters share one walk over the parent and its active
 * descendants and differ only in what they do to each component found. Sorting and the setters
 * change the caller's objects directly.
 */
#include "util/quillmark_utilities.hpp"

#include <cassert>
#include <cmath>

#include "platform/physics/collider.hpp"
#include "platform/physics/physics_body.hpp"
#include "platform/render/camera.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/ui/ui_event_system.hpp"

namespace Quillmark {

namespace {

// Every component of type T on `parent` itself, whatever its state, and on its active
// descendants, depth first.
template <class T, class Fn>
void ForParentAndActiveDescendants(gb::SceneObject& parent, Fn&& fn) {
    for (T* t : parent.GetComponents<T>()) fn(*t);
    for (gb::SceneObject* child : parent.Children())
        for (T* t : child->GetComponentsInChildren<T>(false)) fn(*t);
}

}  // namespace

std::string Utilities::AddOrdinal(int place) {
    const std::string number = std::to_string(place);
    if (place <= 0) return number;
    // The last two digits are tested before the last one: 111 leaves 11 and takes "th", though its
    // final 1 alone would give "st". 21 passes through and becomes "21st".
    switch (place % 100) {
        case 11:
        case 12:
        case 13: return number + "th";
        default: break;
    }
    switch (place % 10) {
        case 1: return number + "st";
        case 2: return number + "nd";
        case 3: return number + "rd";
        default: return number + "th";
    }
}

FloatArray Utilities::SortFloatArray(const FloatArray& unSortedArray) {
    assert(unSortedArray && "SortFloatArray takes an array");
    // NaN ranks above every number and equal to other NaNs, which keeps the strict weak ordering
    // std::sort requires; a plain a < b would not. {NaN, 2, 1} becomes {1, 2, NaN}.
    std::sort(unSortedArray->begin(), unSortedArray->end(), [](float a, float b) {
        if (std::isnan(a)) return false;
        return std::isnan(b) || a < b;
    });
    return unSortedArray;
}

bool Utilities::IsPointerOverUIObject() {
    gb::UiEventSystem* events = gb::UiEventSystem::Current();
    return events && events->IsPointerOverTarget();
}

bool Utilities::IsObjectRoughlyVisibleByCamera(const gb::Camera& theCamera, const gb::SceneObject& theObject,
                                               float LeftEdgeOffset, float RightEdgeOffset, float BaseOffset,
                                               float TopOffset) {
    const gb::Vec3 v = theCamera.WorldToViewportPoint(theObject.Position());
    // The depth test is needed because a point behind the camera can still project inside the x
    // and y limits.
    return v.x > LeftEdgeOffset && v.x < 1 - RightEdgeOffset && v.y > BaseOffset && v.y < 1 - TopOffset && v.z > 0;
}

void Utilities::DisableOrEnableAllCollidersInChildren(gb::SceneObject& parent, bool enabled) {
    ForParentAndActiveDescendants<gb::Collider>(parent, [enabled](gb::Collider& c) { c.SetEnabled(enabled); });
}

void Utilities::ApplyPhysicsBodySettingsToParentAndChildren(gb::SceneObject& parent, bool useGravity,
                                                            bool isKinimatic) {
    ForParentAndActiveDescendants<gb::PhysicsBody>(parent, [&](gb::PhysicsBody& body) {
        body.useGravity = useGravity;
        body.isKinematic = isKinimatic;
    });
}

float Utilities::AngleBetweenVector2(gb::Vec2 vec1, gb::Vec2 vec2) {
    const gb::Vec2 d = vec2 - vec1;
    const float length = glm::length(d);
    float angle = 0;
    if (!(length < 1e-15f)) {
        // Rounding can push the quotient just past ±1, where acos gives NaN, hence the clamp. From
        // (0, 0) to (1, -1) the cosine is about -0.707, so 135 degrees, returned as -135 because
        // vec2 is lower.
        const float cosine = std::clamp(glm::dot(gb::Vec2{-1, 0}, d) / length, -1.0f, 1.0f);
        angle = glm::degrees(std::acos(cosine));
    }
    return vec2.y < vec1.y ? -angle : angle;
}

}  // namespace Quillmark
