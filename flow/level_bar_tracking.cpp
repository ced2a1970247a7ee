#include "flow/level_bar_tracking.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "flow/end_point_request.hpp"
#include "flow/level_manager.hpp"
#include "platform/scene/class_registry.hpp"
#include "platform/scene/level_check.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/services/log.hpp"
#include "platform/ui/ui_image.hpp"

namespace gb {

namespace {
// An end point where the tracked object starts leaves the bar no distance to fill.
void CheckEndPoints(const LevelBarTracking& bar, LevelCheck& check) {
    const ObjectProto* tracked = check.InScene() ? check.SceneObjectOf(bar.playerToTrack) : nullptr;
    if (!tracked) return;
    const float start = bar.AlongAxis(check.WorldPosition(*tracked));
    const std::string axis = EnumNames<BarAxis>::kNames[static_cast<size_t>(bar.c_Axis)];
    check.ForEachInScene<EndPointRequest>([&](const EndPointRequest&, const ObjectProto& marker) {
        const float end = bar.AlongAxis(check.WorldPosition(marker));
        if (std::fabs(end - start) > 1e-4f * std::max(1.0f, std::fabs(start))) return;
        check.Warning("playerToTrack", "the end point \"" + marker.name + "\" stands at " + axis + " " +
                                           codec::FloatJson(end).dump() + ", where the tracked object \"" +
                                           tracked->name + "\" starts: the bar has no distance to fill");
    });
}
}  // namespace

GB_REGISTER_COMPONENT(LevelBarTracking) {
    cls.Requires<LevelManager>();
    cls.Validate(&CheckEndPoints);
    cls.Field("FillBar", &LevelBarTracking::FillBar);
    cls.Field("playerToTrack", &LevelBarTracking::playerToTrack);
    cls.Field("c_Axis", &LevelBarTracking::c_Axis);
    cls.Field("m_StartPos", &LevelBarTracking::m_StartPos, FieldRole::Runtime);
    cls.Field("m_endPosition", &LevelBarTracking::m_endPosition, FieldRole::Runtime);
    cls.Field("m_totalDistance", &LevelBarTracking::m_totalDistance, FieldRole::Runtime);
    cls.Field("m_SearchingForEndPos", &LevelBarTracking::m_SearchingForEndPos, FieldRole::Runtime);
    cls.Field("c_AutomaticallyCallFinish", &LevelBarTracking::c_AutomaticallyCallFinish);
    cls.Field("m_startRecorded", &LevelBarTracking::m_startRecorded, FieldRole::Runtime);
    cls.Field("m_warnedNoDistance", &LevelBarTracking::m_warnedNoDistance, FieldRole::Runtime);
    cls.Operation("AssignEndPoint", &LevelBarTracking::AssignEndPoint);
    cls.Operation("TrackFrom", &LevelBarTracking::TrackFrom);
}

void LevelBarTracking::Start() { RecordStart(); }

void LevelBarTracking::RecordStart() {
    if (m_startRecorded) return;
    m_startRecorded = true;
    if (playerToTrack) m_StartPos = AlongAxis(playerToTrack->Position());
}

float LevelBarTracking::AlongAxis(const Vec3& worldPosition) const {
    return worldPosition[static_cast<int>(c_Axis)];
}

void LevelBarTracking::TrackFrom(const Ref<SceneObject>& object) {
    playerToTrack = object;
    m_startRecorded = false;
    RecordStart();
    if (!m_SearchingForEndPos) AssignEndPoint(m_endPosition);
}

void LevelBarTracking::AssignEndPoint(float zPos) {
    // The end point's first frame may come before this bar's (the level file's object order
    // decides): the start is then taken now, so that the total always runs from the tracked
    // object's start and never from 0.
    RecordStart();
    m_endPosition = zPos;
    m_SearchingForEndPos = false;
    m_totalDistance = zPos - m_StartPos;
    if (m_totalDistance == 0 && !m_warnedNoDistance) {
        m_warnedNoDistance = true;
        GetLog().Warning("LevelBarTracking: the end position is at the tracked object's start, so there is no "
                         "distance to fill; the bar stays empty. Place the end point away from the start.");
    }
}

float LevelBarTracking::Progress() const {
    // An end at the start has no distance to divide by; a full bar would complete the level in
    // its first frame, so the bar stays empty.
    if (m_totalDistance == 0) return 0;
    const float at = playerToTrack ? AlongAxis(playerToTrack->Position()) : m_StartPos;
    return std::clamp((at - m_StartPos) / m_totalDistance, 0.0f, 1.0f);
}

void LevelBarTracking::Update() {
    if (m_SearchingForEndPos) GetLog().Warning("Tracking not working as there isnt an assigned end position");
    else if (FillBar) FillBar->SetFillAmount(Progress());
    if (c_AutomaticallyCallFinish && FillBar && FillBar->FillAmount() >= 0.999f) {
        if (LevelManager* manager = LevelManager::Instance.Get()) manager->LEVELCOMPLETED();
    }
}

}  // namespace gb
