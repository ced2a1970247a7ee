#pragma once
// Runs the routines of one scene. A routine that waits resumes in the routine phase of the first
// later frame whose clock has reached its due time; a wait of one frame (or of 0 seconds) resumes
// in the next frame, whichever phase started it.
#include <vector>

#include "platform/routine/frame_routine.hpp"

namespace gb {

class Component;

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler() { Clear(); }

    // Runs the first step now; keeps the routine if it waits.
    RoutineId Start(Component& owner, FrameRoutine routine, int64_t frame, double now);
    // The routine phase of a frame.
    void ResumeDue(int64_t frame, double now);

    void Stop(RoutineId id);
    void StopOwner(const Component& owner);
    void Clear();

    bool IsRunning(RoutineId id) const;
    size_t Count() const;

private:
    struct Entry {
        FrameRoutine::Handle handle;
        const Component* owner = nullptr;
        RoutineId id = 0;
        int64_t suspendFrame = 0;
        double dueTime = 0;
        bool stopped = false;
    };
    // Steps the routine once; false when it is finished (or was stopped while it ran).
    bool Step(Entry& e, int64_t frame, double now);
    // Stop without compacting the list, for callers that walk it.
    void MarkStopped(RoutineId id);
    void Compact();
    bool IsStepping(RoutineId id) const;

    std::vector<Entry> m_entries;
    RoutineId m_nextId = 1;
    // Routines being stepped (a step can start another routine, which steps at once), and those
    // of them stopped meanwhile: a running coroutine is destroyed only once it has suspended.
    struct Stepping {
        RoutineId id;
        const Component* owner;
    };
    std::vector<Stepping> m_running;
    std::vector<RoutineId> m_stoppedWhileRunning;
    bool m_needsCompact = false;
};

}  // namespace gb
