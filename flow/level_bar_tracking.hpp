#pragma once
// LevelBarTracking: fills a bar with a tracked object's progress along world z, from where it
// stood on the bar's first frame to the level's end position; optionally completes the level
// when the bar is full.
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

    void Start() override;
    void Update() override;
    void AssignEndPoint(float zPos);

private:
    float Progress() const;
};

}  // namespace gb
