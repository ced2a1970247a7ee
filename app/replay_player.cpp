#include "app/replay_player.hpp"

#include "platform/engine/engine.hpp"

namespace gb {

void ReplayPlayer::ApplyFrame(int64_t frame, Engine& engine) {
    Input& input = engine.GetInput();
    while (m_nextEvent < m_replay.events.size() && m_replay.events[m_nextEvent].frame <= frame) {
        const ReplayEvent& e = m_replay.events[m_nextEvent++];
        switch (e.kind) {
            case ReplayEvent::Kind::Down: input.Press(e.at); break;
            case ReplayEvent::Kind::Move: input.Move(e.at); break;
            case ReplayEvent::Kind::Up: input.Release(e.at); break;
            case ReplayEvent::Kind::Reload: engine.RequestSceneLoad(engine.Level().sceneName); break;
        }
    }
}

bool ReplayPlayer::Check(int64_t frame, uint64_t hash) {
    // Recorded hashes of frames the replay never hashed (a file from another frame clock) are
    // passed over; the replay's own hash then finds no partner and counts as a mismatch.
    while (m_nextHash < m_replay.hashes.size() && m_replay.hashes[m_nextHash].frame < frame) ++m_nextHash;
    std::optional<uint64_t> recorded;
    if (m_nextHash < m_replay.hashes.size() && m_replay.hashes[m_nextHash].frame == frame)
        recorded = m_replay.hashes[m_nextHash++].hash;
    if (recorded == hash) return true;
    if (!m_divergence) m_divergence = Divergence{frame, recorded, hash};
    return false;
}

}  // namespace gb
