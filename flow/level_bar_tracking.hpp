#pragma once
// LevelBarTracking: fills a bar with a tracked object's progress along a world axis (z unless the
// level data says otherwise), from where it stood on the first frame of the bar or of the end
// point, whichever comes first, to the level's end position; optionally completes the level when
// the bar is full. An object made later (the player's vehicle, built at the fight) can take over
// the tracking with TrackFrom.
#include "platform/math/math_types.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/field_codec.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class UiImage;

// The world axis a bar measures progress along.
enum class BarAxis { X, Y, Z };

class LevelBarTracking final : public Component {
public:
    // Fields in declaration order: the bar, the tracked object and the axis are configured, and so
    // is c_AutomaticallyCallFinish; the rest is runtime state.
    Ref<UiImage> FillBar;
    Ref<SceneObject> playerToTrack;
    BarAxis c_Axis = BarAxis::Z;
    float m_StartPos = 0;
    float m_endPosition = 0;
    float m_totalDistance = 0;
    bool m_SearchingForEndPos = true;
    bool c_AutomaticallyCallFinish = false;
    // Runtime: the start has been taken (on the bar's first frame, or earlier when the end
    // arrives first), and the warning for an end at the start has been given.
    bool m_startRecorded = false;
    bool m_warnedNoDistance = false;

    void Start() override;
    void Update() override;
    // The end position is a coordinate along c_Axis (see AlongAxis).
    void AssignEndPoint(float zPos);
    // Tracks `object` from where it stands now: its position becomes the start, and the total
    // distance is measured again when the end is already known.
    void TrackFrom(const Ref<SceneObject>& object);
    // A world position's coordinate along c_Axis.
    float AlongAxis(const Vec3& worldPosition) const;

private:
    void RecordStart();
    float Progress() const;
};

}  // namespace gb

GB_ENUM_NAMES(gb::BarAxis, "x", "y", "z");
