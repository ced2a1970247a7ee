#pragma once
// BuildPlayer: the hand-over from the build phase to the fight. BuildPlayerVehicle (bound to the
// fight control in the level data) reads the part sprites on the grid, builds one 3D section per
// part joined to the core under a new vehicle holder, lets the loose parts tumble away, and runs
// the camera transition: the projection blend, the move to the fight pose and, once the move is
// over, the hand-over to the follow camera and the switching on of driving.
//
// The grid canvas floats just in front of the orthographic build camera (MoveCanvasForward puts
// it there), so a sprite's scene x and y are where its section is built; only the depth is
// replaced, by c_ZInstantiatePosition.
#include <vector>

#include "platform/math/math_types.hpp"
#include "platform/routine/frame_routine.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/layer_mask.hpp"
#include "platform/scene/level_refs.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class BudgetControl;
class Camera;
class CameraFollow;
class HandControlIndicatorControl;
class LevelBarTracking;
class PerspectiveSwitcher;

class BuildPlayer final : public Component {
public:
    // Configured in the level data (none has a default; c_ProgressBar may be left out).
    float c_ZInstantiatePosition = 0;
    Ref<SceneObject> c_Canvas;
    std::vector<Ref<SceneObject>> c_ObjectToHideOnFight;
    Ref<Camera> c_BuildCamera;  // no operation reads it
    Ref<HandControlIndicatorControl> c_HandIndicator;
    Ref<BudgetControl> c_theBudgetController;
    Ref<SceneObject> c_FightTransform;
    Ref<PerspectiveSwitcher> theCameraSwitcher;
    float c_OrthographicToPerspectiveTransitionDuration = 0;
    float c_CameraTransfromTransitionDuration = 0;
    LayerMask c_EnvironmentLayerMask;
    Ref<CameraFollow> theCameraFollowScript;
    Ref<LevelBarTracking> c_ProgressBar;  // optional: tracks the built vehicle when set
    Ref<SceneObject> c_GameCanvas;
    TemplateRef c_BuildPrefab;
    Ref<Camera> c_FakeCamera;
    // Runtime.
    std::vector<Ref<SceneObject>> m_VehicleComponents;
    std::vector<Vec3> m_GlobalPositions;
    Ref<SceneObject> m_BuildHolder;
    Ref<SceneObject> m_NotAttachedHolder;
    std::vector<Ref<SceneObject>> m_PrebuiltObjects;
    int m_designWidth = 0;
    int m_designHeight = 0;

    void Start() override;

    // The whole assembly, within one call.
    void BuildPlayerVehicle();

private:
    struct Split {
        std::vector<SceneObject*> joined, loose;
    };
    Split SplitJoinedAndLoose(const std::vector<SceneObject*>& buildable, float tileWidth) const;
    void CountDesignSize(const std::vector<SceneObject*>& joined);
    void CreateBuildPrefabHolder(const std::vector<Vec3>& objectPositons);
    void ApplyDefaultObjectsToBuildHolder(const std::vector<Ref<SceneObject>>& objs);
    void BuildSections(const std::vector<SceneObject*>& joined);
    void DropLooseParts(const std::vector<SceneObject*>& loose);
    SceneObject& NotAttachedHolder();
    Vec3 CreationPosition(const SceneObject& sprite) const;
    void SetHolderDriving(bool enabled);

    FrameRoutine MoveCanvasForward();
    FrameRoutine LerpCameraTransform();
    FrameRoutine ChangeCamera();
};

}  // namespace gb
