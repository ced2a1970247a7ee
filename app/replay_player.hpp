#pragma once
// ReplayPlayer: plays a replay file's events back into the engine, frame by frame, in the order
// they happened, and compares the run's state hashes with the recorded ones.
#include <cstdint>
#include <optional>

#include "app/replay_file.hpp"

namespace gb {

class Engine;

class ReplayPlayer {
public:
    // Where a replay first left its recording.
    struct Divergence {
        int64_t frame = 0;
        std::optional<uint64_t> recorded;  // none: the recording has no hash after this frame
        uint64_t replayed = 0;
    };

    explicit ReplayPlayer(const Replay& replay) : m_replay(replay) {}

    // Feeds the events recorded for `frame`. Before the frame runs.
    void ApplyFrame(int64_t frame, Engine& engine);
    // Compares the hash after `frame` with the recording's. False at a mismatch; the first one
    // is kept.
    bool Check(int64_t frame, uint64_t hash);
    const std::optional<Divergence>& FirstDivergence() const { return m_divergence; }

private:
    const Replay& m_replay;
    size_t m_nextEvent = 0;
    size_t m_nextHash = 0;
    std::optional<Divergence> m_divergence;
};

}  // namespace gb
