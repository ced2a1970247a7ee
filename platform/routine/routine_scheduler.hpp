#pragma once
// Runs the routines of one scene. A routine that waits resumes in the routine phase of the first
// later frame whose clock has reached its due time; a wait of one frame (or of 0 seconds) resumes
// in the next frame, whichever phase started it. Routines due in the same frame resume in the
// order they first waited.
//
// Routines waiting a frame sit in one list, walked every frame; routines waiting seconds sit in
// a heap by due time, so a routine that waits costs nothing per frame until it is due.
#include <exception>
#include <functional>
#include <vector>

#include "platform/routine/frame_routine.hpp"

namespace gb {

class Component;

// The game clock is a sum of float frame times: a due time reached up to rounding counts as
// reached. Every due time of the scene (routines, delayed calls and destroys) is read with it.
inline constexpr double kClockTolerance = 1e-9;

class RoutineScheduler {
public:
    // Told of a routine whose step ended in an exception, once the scheduler has let go of the
    // routine; the exception is rethrown after it, out of Start or ResumeDue.
    using FailureHandler = std::function<void(const Component& owner, const std::exception_ptr& error)>;

    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler() { Clear(); }

    void SetFailureHandler(FailureHandler handler) { m_onFailure = std::move(handler); }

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
        RoutineId id = 0;       // 0: the slot was taken out during a pass
        uint64_t order = 0;     // when the routine first waited: the resume order
        int64_t suspendFrame = 0;
        double dueTime = 0;
        bool timed = false;     // waits seconds, in the heap
        bool stopped = false;   // handle destroyed; dropped when next met
    };
    // A routine in the middle of a step, on the C++ stack; a step can start another routine,
    // whose first step runs inside it. A stopped routine is destroyed once it has suspended.
    struct Stepping {
        RoutineId id;
        const Component* owner;
        bool listed;  // counted as waiting (a resume, not a first step)
        bool stopped;
        Stepping* outer;
    };
    enum class StepResult { Waiting, Ended, Failed };

    StepResult Step(Entry& e, bool listed, int64_t frame, double now);
    // Files a routine that waits: into `nextFrame` or into the heap.
    void Park(const Entry& e, std::vector<Entry>& nextFrame);
    void PushTimed(const Entry& e);
    // Takes the timed routines due now off the heap, in resume order.
    void TakeDueTimed(int64_t frame, double now);
    [[noreturn]] void Fail(Entry& e);
    void StopEntry(Entry& e, bool inHeap);
    void CompactTimed();
    // Calls fn(entry, inHeap) for every listed routine; Self is the scheduler, const or not.
    template <class Self, class Fn>
    static void ForEachEntry(Self& self, Fn&& fn);

    std::vector<Entry> m_nextFrame;     // waiting a frame, in resume order
    std::vector<Entry> m_timed;         // waiting seconds: a heap, the earliest due first
    // Used by a pass: the next frame's list being built, routines started during the pass that
    // wait a frame (they join at the end), and the timed routines due in this pass.
    std::vector<Entry> m_nextFrameOut, m_startedInPass, m_due, m_notYet;
    bool m_inPass = false;
    size_t m_stoppedTimed = 0;  // stopped entries still in the heap
    Stepping* m_stepping = nullptr;
    RoutineId m_nextId = 1;
    uint64_t m_nextOrder = 1;
    FailureHandler m_onFailure;
    std::exception_ptr m_failure, m_reported;
};

}  // namespace gb
