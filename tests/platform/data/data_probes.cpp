#include "tests/platform/data/data_probes.hpp"

#include "platform/scene/object_template.hpp"
#include "platform/scene/scene.hpp"

namespace gb {

// Spawning in Start, not Awake: a template that holds a spawner of itself then grows by one
// generation a frame instead of recursing inside the instantiate call.
void DataProbe::Start() {
    if (c_SpawnOnStart && c_Spawn) GetScene().Instantiate(*c_Spawn, &Object());
}

// Reads through every reference, so that a reference resolved to the wrong thing shows up as
// a wrong count in a test, or as a bad read under the sanitizers.
void DataProbe::Update() {
    ++m_updates;
    if (c_Target) m_seen += static_cast<int64_t>(c_Target->ChildCount()) + 1;
    for (const auto& t : c_Targets)
        if (t) m_seen += static_cast<int64_t>(t->name.size());
    if (c_Peer) m_seen += c_Peer->c_Count;
    if (c_AnyPart) m_seen += c_AnyPart->Enabled() ? 1 : 0;
    if (c_Slot.c_Holder) m_seen += c_Slot.c_Holder->layer;
    if (c_Entry) m_seen += c_Entry->c_Value;
}

GB_REGISTER_RECORD(DataProbeEntry) {
    cls.Field("c_Value", &DataProbeEntry::c_Value);
    cls.Field("c_Icon", &DataProbeEntry::c_Icon);
    cls.Field("c_Spawn", &DataProbeEntry::c_Spawn);
}

GB_REGISTER_RECORD(DataProbeSlot) {
    cls.Field("c_Amount", &DataProbeSlot::c_Amount);
    cls.Field("c_Entry", &DataProbeSlot::c_Entry);
    cls.Field("c_Holder", &DataProbeSlot::c_Holder);
}

GB_REGISTER_COMPONENT(DataProbeMarker) { cls.Field("c_Weight", &DataProbeMarker::c_Weight); }

GB_REGISTER_COMPONENT(DataProbe) {
    cls.Field("c_Flag", &DataProbe::c_Flag);
    cls.Field("c_Count", &DataProbe::c_Count);
    cls.Field("c_Small", &DataProbe::c_Small);
    cls.Field("c_Big", &DataProbe::c_Big);
    cls.Field("c_Huge", &DataProbe::c_Huge);
    cls.Field("c_Speed", &DataProbe::c_Speed);
    cls.Field("c_Precise", &DataProbe::c_Precise);
    cls.Field("c_Label", &DataProbe::c_Label);
    cls.Field("c_Size", &DataProbe::c_Size);
    cls.Field("c_Offset", &DataProbe::c_Offset);
    cls.Field("c_Plane", &DataProbe::c_Plane);
    cls.Field("c_Turn", &DataProbe::c_Turn);
    cls.Field("c_Tint", &DataProbe::c_Tint);
    cls.Field("c_Matrix", &DataProbe::c_Matrix);
    cls.Field("c_Mask", &DataProbe::c_Mask);
    cls.Field("c_Mode", &DataProbe::c_Mode);
    cls.Field("c_Counts", &DataProbe::c_Counts);
    cls.Field("c_Target", &DataProbe::c_Target);
    cls.Field("c_Targets", &DataProbe::c_Targets);
    cls.Field("c_Peer", &DataProbe::c_Peer);
    cls.Field("c_AnyPart", &DataProbe::c_AnyPart);
    cls.Field("c_Spawn", &DataProbe::c_Spawn);
    cls.Field("c_SpawnOnStart", &DataProbe::c_SpawnOnStart);
    cls.Field("c_Icon", &DataProbe::c_Icon);
    cls.Field("c_Entry", &DataProbe::c_Entry);
    cls.Field("c_Slot", &DataProbe::c_Slot);
    cls.Field("c_Slots", &DataProbe::c_Slots);
    cls.Field("m_updates", &DataProbe::m_updates, FieldRole::Runtime);
    cls.Field("m_seen", &DataProbe::m_seen, FieldRole::Runtime);
}

}  // namespace gb
