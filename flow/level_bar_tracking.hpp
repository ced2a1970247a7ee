#pragma once
// LevelBarTracking: fills a bar with a tracked object's progress along world z, from where it
// stood on the first frame of the bar or of the end point, whichever comes first, to the level's
// end position; optionally completes the level when the bar is full.
#include "platform/scene/component.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class UiImage;

class LevelBarTracking final : public Component {
public:
    // Fields in declaration order: the bar and the tracked object are configured, and so is
    // c_AutomaticallyCallFinish; the rest is runtime state.
    Ref<UiImage> FillBar;
    Ref<SceneObject> playerToTrack;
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
    void AssignEndPoint(float zPos);

private:
    void RecordStart();
    float Progress() const;
};

}  // namespace gb
