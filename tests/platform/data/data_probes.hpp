#pragma once
// Component and record classes that exist only for the level-data tests: a field of every type
// the codecs read, so that a test names a field in level data and finds the value on the object.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/class_registry.hpp"
#include "platform/math/math_types.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/layer_mask.hpp"
#include "platform/scene/ref.hpp"
#include "platform/scene/scene_object.hpp"

namespace gb {

enum class ProbeMode { Idle, Middle, Fast };

// Listed in the "probes" section of a level and named "probe:<id>".
struct DataProbeEntry : Record {
    static constexpr const char* kSection = "probes";
    static constexpr const char* kPrefix = "probe";
    int c_Value = 0;
    SpriteRef c_Icon;
    TemplateRef c_Spawn;
};

// Held by value in a component's field.
struct DataProbeSlot : Record {
    int c_Amount = 1;
    RecordRef<DataProbeEntry> c_Entry;
    Ref<SceneObject> c_Holder;
};

class DataProbeMarker final : public Component {
public:
    int c_Weight = 1;
};

class DataProbe final : public Component {
public:
    // Configured in the level data.
    bool c_Flag = false;
    int c_Count = 3;
    uint8_t c_Small = 7;
    int64_t c_Big = -5;
    uint64_t c_Huge = 5;
    float c_Speed = 1.5f;
    double c_Precise = 0.25;
    std::string c_Label = "none";
    Vec2 c_Size{1, 2};
    Vec3 c_Offset{0, 0.5f, 0};
    Vec4 c_Plane{0, 1, 0, 0};
    Quat c_Turn = kIdentityQuat;
    Rgba c_Tint{1, 1, 1, 1};
    Mat4 c_Matrix{1.0f};
    LayerMask c_Mask;
    ProbeMode c_Mode = ProbeMode::Middle;
    std::vector<int> c_Counts;
    Ref<SceneObject> c_Target;
    std::vector<Ref<SceneObject>> c_Targets;
    Ref<DataProbe> c_Peer;
    Ref<Component> c_AnyPart;
    TemplateRef c_Spawn;
    bool c_SpawnOnStart = false;
    SpriteRef c_Icon;
    RecordRef<DataProbeEntry> c_Entry;
    DataProbeSlot c_Slot;
    std::vector<DataProbeSlot> c_Slots;

    void Start() override;
    void Update() override;

    // Runtime: what the probe saw of its references while it ran.
    int m_updates = 0;
    int64_t m_seen = 0;
};

}  // namespace gb

GB_ENUM_NAMES(gb::ProbeMode, "Idle", "Middle", "Fast");
