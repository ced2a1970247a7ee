#pragma once
// Quillmark.Utilities: stateless helpers for places, sorting, the pointer over the UI, rough
// visibility, child colliders and bodies, list search and 2D angles. The level flow and the
// driving ask IsPointerOverUIObject, the follow camera IsObjectRoughlyVisibleByCamera; the rest
// belongs to the library and has no caller in the game.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/math/math_types.hpp"
#include "util/quillmark_arrays.hpp"

namespace gb {
class Camera;
class SceneObject;
}  // namespace gb

namespace Quillmark {

class Utilities final {
public:
    Utilities() = delete;

    // The number with its English ordinal suffix: 1st, 2nd, 3rd, 4th, 11th, 12th, 13th, 21st,
    // 111th. Zero and negative numbers come back bare: 0 gives "0", -3 gives "-3".
    static std::string AddOrdinal(int place);

    // Sorts the array ascending in place with the standard library sort and returns it. NaNs,
    // which have no place in an order, go to the end rather than breaking the sort.
    static FloatArray SortFloatArray(const FloatArray& unSortedArray);

    // Whether any UI pointer target of the current event system lies under the pointer's current
    // position. False when no scene with an event system is alive.
    static bool IsPointerOverUIObject();

    // Whether the object's origin lies inside the camera's view shrunk by the offsets (fractions of
    // the viewport): x > left, x < 1 − right, y > base, y < 1 − top, and in front of the camera.
    // Every comparison is strict, so a point exactly on an edge is not visible.
    static bool IsObjectRoughlyVisibleByCamera(const gb::Camera& theCamera, const gb::SceneObject& theObject,
                                               float LeftEdgeOffset, float RightEdgeOffset, float BaseOffset,
                                               float TopOffset);

    // Sets the enabled flag of every collider on `parent` (active or not) and on all its active
    // descendants; inactive branches below it are left alone.
    static void DisableOrEnableAllCollidersInChildren(gb::SceneObject& parent, bool enabled);

    // Whether the list holds an element equal to `dataItem` under the element type's ==.
    template <class T>
    static bool DoesListContainItem(const std::vector<T>& theList, const T& dataItem) {
        return std::find(theList.begin(), theList.end(), dataItem) != theList.end();
    }

    // Sets the gravity and kinematic flags of every body on `parent` (active or not) and on all
    // its active descendants.
    static void ApplyPhysicsBodySettingsToParentAndChildren(gb::SceneObject& parent, bool useGravity,
                                                            bool isKinimatic);

    // The signed angle in degrees of the line from vec1 to vec2, measured from the left direction:
    // a point straight left of vec1 gives 0, straight up 90, straight down −90, straight right 180.
    // The sign is negative exactly when vec2 lies lower than vec1. Equal points give 0.
    static float AngleBetweenVector2(gb::Vec2 vec1, gb::Vec2 vec2);
};

}  // namespace Quillmark
