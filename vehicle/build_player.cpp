#include "vehicle/build_player.hpp"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "driving/camera_follow.hpp"
#include "driving/controlled_movement.hpp"
#include "editor/budget_control.hpp"
#include "editor/hand_control_indicator_control.hpp"
#include "editor/inventory_item_management.hpp"
#include "editor/sprite_data.hpp"
#include "flow/game_manager.hpp"
#include "flow/level_bar_tracking.hpp"
#include "platform/physics/physics_body.hpp"
#include "platform/render/camera.hpp"
#include "platform/scene/class_registry.hpp"
#include "platform/scene/object_template.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/game_time.hpp"
#include "platform/services/log.hpp"
#include "util/quillmark_math.hpp"
#include "util/quillmark_transform_extentions.hpp"
#include "vehicle/build_controller.hpp"
#include "vehicle/perspective_switcher.hpp"

namespace gb {

GB_REGISTER_COMPONENT(BuildPlayer) {
    cls.Field("c_ZInstantiatePosition", &BuildPlayer::c_ZInstantiatePosition);
    cls.Field("c_Canvas", &BuildPlayer::c_Canvas);
    cls.Field("c_ObjectToHideOnFight", &BuildPlayer::c_ObjectToHideOnFight);
    cls.Field("c_BuildCamera", &BuildPlayer::c_BuildCamera);
    cls.Field("c_HandIndicator", &BuildPlayer::c_HandIndicator);
    cls.Field("c_theBudgetController", &BuildPlayer::c_theBudgetController);
    cls.Field("c_FightTransform", &BuildPlayer::c_FightTransform);
    cls.Field("theCameraSwitcher", &BuildPlayer::theCameraSwitcher);
    cls.Field("c_OrthographicToPerspectiveTransitionDuration",
              &BuildPlayer::c_OrthographicToPerspectiveTransitionDuration);
    cls.Field("c_CameraTransfromTransitionDuration", &BuildPlayer::c_CameraTransfromTransitionDuration);
    cls.Field("c_EnvironmentLayerMask", &BuildPlayer::c_EnvironmentLayerMask);
    cls.Field("theCameraFollowScript", &BuildPlayer::theCameraFollowScript);
    cls.Field("c_ProgressBar", &BuildPlayer::c_ProgressBar);
    cls.Field("c_GameCanvas", &BuildPlayer::c_GameCanvas);
    cls.Field("c_BuildPrefab", &BuildPlayer::c_BuildPrefab);
    cls.Field("c_FakeCamera", &BuildPlayer::c_FakeCamera);
    cls.Field("m_VehicleComponents", &BuildPlayer::m_VehicleComponents, FieldRole::Runtime);
    cls.Field("m_GlobalPositions", &BuildPlayer::m_GlobalPositions, FieldRole::Runtime);
    cls.Field("m_BuildHolder", &BuildPlayer::m_BuildHolder, FieldRole::Runtime);
    cls.Field("m_NotAttachedHolder", &BuildPlayer::m_NotAttachedHolder, FieldRole::Runtime);
    cls.Field("m_PrebuiltObjects", &BuildPlayer::m_PrebuiltObjects, FieldRole::Runtime);
    cls.Field("m_designWidth", &BuildPlayer::m_designWidth, FieldRole::Runtime);
    cls.Field("m_designHeight", &BuildPlayer::m_designHeight, FieldRole::Runtime);
    cls.Operation("BuildPlayerVehicle", &BuildPlayer::BuildPlayerVehicle);
}

namespace {

constexpr float kCanvasDelay = 1.0f / 60;
constexpr int kDesignDecimals = 2;
// Loose parts spin about world x as they fall, in the physics engine's continuous-force mode.
const Vec3 kLooseTorque{25, 0, 0};

// The 3D section template of a part sprite, or null when the sprite shows no buildable part.
const ObjectTemplate* SectionTemplateOf(const SceneObject& sprite) {
    const SpriteData* data = sprite.GetComponent<SpriteData>();
    if (!data || !data->item || !data->item->ObjectPrefab) return nullptr;
    return data->item->ObjectPrefab.tmpl;
}

bool Contains(const std::vector<SceneObject*>& list, const SceneObject* sprite) {
    return std::find(list.begin(), list.end(), sprite) != list.end();
}

// The number of distinct values once rounded to two decimals: parts whose positions round alike
// stand in one column (or row).
int CountDistinctRounded(const std::vector<float>& values) {
    std::vector<float> distinct;
    for (float v : values) {
        const float rounded = Quillmark::Math::RoundToDecimalPlaces(v, kDesignDecimals);
        if (std::find(distinct.begin(), distinct.end(), rounded) == distinct.end()) distinct.push_back(rounded);
    }
    return static_cast<int>(distinct.size());
}

void SetActive(const Ref<SceneObject>& object, bool active) {
    if (object) object->SetActive(active);
}

}  // namespace

void BuildPlayer::Start() { StartRoutine(MoveCanvasForward()); }

FrameRoutine BuildPlayer::MoveCanvasForward() {
    co_await WaitSeconds{kCanvasDelay};
    const Camera* main = Camera::Main(GetScene());
    if (main && main->orthographic && c_Canvas) {
        const Vec3 at = c_Canvas->Position();
        c_Canvas->SetPosition({at.x, at.y, main->Object().Position().z + 1});
    }
    co_await NextFrame{};
}

void BuildPlayer::BuildPlayerVehicle() {
    GetLog().Info("Build Player");
    InventoryItemManagement* inventory = InventoryItemManagement::Find(*this);
    if (!inventory || !c_BuildPrefab) {
        // Without the grid or the holder template there is nothing to build from or into.
        if (!c_BuildPrefab) GetLog().Error("BuildPlayer on " + Object().Path() + ": c_BuildPrefab is not set");
        return;
    }
    if (GameManager::Instance) GameManager::Instance->m_HasBuiltPlayer = true;
    if (c_theBudgetController) c_theBudgetController->SetEnabled(false);
    for (const auto& object : c_ObjectToHideOnFight) SetActive(object, false);
    SetActive(c_GameCanvas, true);

    const std::vector<Ref<SceneObject>> grid = inventory->GetItemsOnGrid();
    m_PrebuiltObjects = inventory->GetPrebuiltSections();
    std::vector<SceneObject*> buildable;
    for (const auto& sprite : grid)
        if (sprite && SectionTemplateOf(*sprite)) buildable.push_back(sprite.Get());

    const Split split = SplitJoinedAndLoose(buildable, inventory->GetTileWidth());
    CountDesignSize(split.joined);
    m_GlobalPositions.clear();
    for (const SceneObject* sprite : split.joined) m_GlobalPositions.push_back(CreationPosition(*sprite));
    CreateBuildPrefabHolder(m_GlobalPositions);
    m_BuildHolder->AddComponent<BuildController>();
    SetHolderDriving(false);  // no driving while the camera moves to the fight
    BuildSections(split.joined);
    DropLooseParts(split.loose);

    if (theCameraSwitcher) theCameraSwitcher->SwitchToPerspective(c_OrthographicToPerspectiveTransitionDuration);
    StartRoutine(LerpCameraTransform());
    StartRoutine(ChangeCamera());
    if (c_HandIndicator) c_HandIndicator->StartRoutine(c_HandIndicator->FadeIn());
    if (Camera* main = Camera::Main(GetScene())) main->cullingMask = c_EnvironmentLayerMask;
    if (GameManager::Instance) GameManager::Instance->m_BuiltPlayer = m_BuildHolder;
    // The progress bar measures the vehicle from where it is built.
    if (c_ProgressBar) c_ProgressBar->TrackFrom(m_BuildHolder);
    // The fight begins with the vehicle just built: room for what it will make.
    GetScene().ReserveForPlay();
}

// Joined means connected to the core sprite through a chain of side neighbours. The neighbour
// threshold lies halfway between the tile width and its diagonal, so side neighbours join and
// diagonal ones do not. Passes repeat until one adds nothing, so a chain joins whatever order
// its parts were put on the grid in.
BuildPlayer::Split BuildPlayer::SplitJoinedAndLoose(const std::vector<SceneObject*>& buildable,
                                                    float tileWidth) const {
    Split split;
    SceneObject* core = nullptr;
    for (SceneObject* sprite : buildable)
        if (sprite->tag == "Player") core = sprite;  // the last one counts
    if (!core) {
        split.joined = buildable;
        return split;
    }
    const float threshold = tileWidth + (std::sqrt(2 * tileWidth * tileWidth) - tileWidth) * 0.5f;
    split.joined.push_back(core);
    for (bool added = true; added;) {
        added = false;
        // Sprites added during a pass are visited in the same pass.
        for (size_t a = 0; a < split.joined.size(); ++a) {
            const Vec3 from = split.joined[a]->Position();
            for (SceneObject* c : buildable) {
                if (glm::distance(from, c->Position()) < threshold && !Contains(split.joined, c)) {
                    split.joined.push_back(c);
                    added = true;
                }
            }
        }
    }
    for (SceneObject* sprite : buildable)
        if (!Contains(split.joined, sprite)) split.loose.push_back(sprite);
    return split;
}

void BuildPlayer::CountDesignSize(const std::vector<SceneObject*>& joined) {
    std::vector<float> xs, ys;
    for (const SceneObject* sprite : joined) {
        xs.push_back(sprite->Position().x);
        ys.push_back(sprite->Position().y);
    }
    m_designWidth = CountDistinctRounded(xs);
    m_designHeight = CountDistinctRounded(ys);
}

Vec3 BuildPlayer::CreationPosition(const SceneObject& sprite) const {
    const Vec3 at = sprite.Position();
    return {at.x, at.y, c_ZInstantiatePosition};
}

// The holder stands at the centroid of the sections, so the vehicle turns about its middle.
void BuildPlayer::CreateBuildPrefabHolder(const std::vector<Vec3>& objectPositons) {
    Vec3 centroid{0, 0, c_ZInstantiatePosition};
    if (!objectPositons.empty()) {
        Vec3 sum{0, 0, 0};
        for (const Vec3& p : objectPositons) sum += p;
        centroid = sum / static_cast<float>(objectPositons.size());
    }
    m_BuildHolder = GetScene().Instantiate(*c_BuildPrefab, centroid, kIdentityQuat);
    ApplyDefaultObjectsToBuildHolder(m_PrebuiltObjects);
}

void BuildPlayer::ApplyDefaultObjectsToBuildHolder(const std::vector<Ref<SceneObject>>& objs) {
    for (const auto& object : objs)
        if (object) object->SetParent(m_BuildHolder.Get(), true);
}

void BuildPlayer::SetHolderDriving(bool enabled) {
    if (!m_BuildHolder) return;
    if (auto* driving = m_BuildHolder->GetComponent<ControlledMovement>()) driving->SetEnabled(enabled);
}

// Each section is built where its part lay and then placed under the holder with its world pose
// kept: it carries colliders and no body of its own, so the holder's body takes its shape.
void BuildPlayer::BuildSections(const std::vector<SceneObject*>& joined) {
    m_VehicleComponents.assign(joined.size(), Ref<SceneObject>());
    for (size_t i = 0; i < joined.size(); ++i) {
        SceneObject& section = GetScene().Instantiate(*SectionTemplateOf(*joined[i]), m_GlobalPositions[i], kIdentityQuat);
        section.SetParent(m_BuildHolder.Get(), true);
        m_VehicleComponents[i] = section;
    }
}

void BuildPlayer::DropLooseParts(const std::vector<SceneObject*>& loose) {
    if (loose.empty()) return;
    SceneObject& holder = NotAttachedHolder();
    for (SceneObject* sprite : loose) {
        SceneObject& part = GetScene().Instantiate(*SectionTemplateOf(*sprite), CreationPosition(*sprite), kIdentityQuat);
        PhysicsBody* body = part.GetComponent<PhysicsBody>();
        if (!body) body = &part.AddComponent<PhysicsBody>();
        body->AddTorque(kLooseTorque, ForceMode::Force);
        part.SetParent(&holder, true);
    }
}

// Created on first need at the scene origin, and reused by every later assembly.
SceneObject& BuildPlayer::NotAttachedHolder() {
    if (!m_NotAttachedHolder) m_NotAttachedHolder = GetScene().CreateObject("NotAttachedHolder");
    return *m_NotAttachedHolder;
}

// Each step starts from the pose the previous one left, so the camera closes in quickly at first
// and slows towards the end, landing exactly on the fight pose when the duration has passed.
FrameRoutine BuildPlayer::LerpCameraTransform() {
    Camera* main = Camera::Main(GetScene());
    if (!main || !c_FightTransform) co_return;
    const Ref<SceneObject> camera(main->Object());
    const double start = Time().time;
    while (camera && c_FightTransform) {
        const double elapsed = Time().time - start;
        if (elapsed >= c_CameraTransfromTransitionDuration) {
            Quillmark::TransformExtentions::LerpTransform(*camera, *c_FightTransform, 1);
            co_return;
        }
        const float ratio = static_cast<float>(elapsed / c_CameraTransfromTransitionDuration);
        Quillmark::TransformExtentions::LerpTransform(*camera, *c_FightTransform, ratio);
        co_await NextFrame{};
    }
}

// The hand-over is tied to the pose move alone: the projection blend may end earlier or later.
FrameRoutine BuildPlayer::ChangeCamera() {
    co_await WaitSeconds{c_CameraTransfromTransitionDuration};
    const float fov = c_FakeCamera ? c_FakeCamera->fieldOfView : 0;
    if (theCameraFollowScript) theCameraFollowScript->SetTarget(m_BuildHolder, m_designWidth, fov);
    SetHolderDriving(true);
}

}  // namespace gb
