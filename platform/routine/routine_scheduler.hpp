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
    // Room for this many routines waiting at once, so that scheduling them does not go to the
    // heap in the middle of a frame.
    void Reserve(size_t routines);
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
    // What a frame's pass reads first comes first.
    struct Entry {
        FrameRoutine::Handle handle;
        bool stopped = false;  // its handle is gone (or goes once it suspends); dropped when met
        bool timed = false;    // waits seconds, in the heap
        uint64_t order = 0;    // when the routine first waited: the resume order
        const Component* owner = nullptr;
        RoutineId id = 0;
        int64_t suspendFrame = 0;
        double dueTime = 0;
    };
    // A routine in its first step, which runs inside Start before the routine is listed: on the
    // C++ stack, innermost first (a step can start another routine).
    struct FirstStep {
        RoutineId id;
        const Component* owner;
        bool stopped;
        FirstStep* outer;
    };
    enum class StepResult { Waiting, Ended, Failed };

    // What a step that has just returned left: `stopped` when it was stopped meanwhile.
    StepResult AfterStep(Entry& e, bool stopped, int64_t frame, double now);
    // Resumes a listed routine where it lies.
    void Resume(Entry& e);
    // Resumes m_nextFrame[begin, end); false when one failed.
    bool ResumeRange(size_t begin, size_t end, int64_t frame, double now);
    // Files a listed routine after its step by what it waits for next; false when it failed.
    bool Refile(Entry& e, bool fromHeap, int64_t frame, double now);
    // Takes a routine out of its slot: the slot reads as stopped and is swept later.
    void Drop(Entry& e);
    void PushTimed(const Entry& e);
    // Takes the timed routines due now off the heap, in resume order.
    void TakeDueTimed(int64_t frame, double now);
    // Puts the frame list in order after a pass: holes out, routines moved in from the heap
    // merged in, routines started during the pass at the end.
    void SettleFrameList();
    [[noreturn]] void Fail(const Component& owner);
    void StopEntry(Entry& e, bool inHeap);
    void CompactTimed();
    // Calls fn(entry, inHeap) for every listed routine; Self is the scheduler, const or not.
    template <class Self, class Fn>
    static void ForEachEntry(Self& self, Fn&& fn);

    std::vector<Entry> m_nextFrame;  // waiting a frame, in resume order
    std::vector<Entry> m_timed;      // waiting seconds: a heap, the earliest due first
    // Used by a pass: the timed routines due in it, those of them that wait a frame next, the
    // routines started during the pass that wait a frame (they join at the end), and scratch.
    std::vector<Entry> m_due, m_dueToFrameList, m_startedInPass, m_scratch;
    bool m_inPass = false;
    bool m_frameListHoles = false;  // stopped entries in m_nextFrame
    size_t m_stoppedTimed = 0;      // stopped entries still in the heap
    FirstStep* m_firstSteps = nullptr;
    // The listed routine being resumed (listed routines resume one at a time): a stop only marks
    // it, and its step destroys it once it has suspended.
    const Entry* m_resuming = nullptr;
    RoutineId m_nextId = 1;
    uint64_t m_nextOrder = 1;
    FailureHandler m_onFailure;
    std::exception_ptr m_failure, m_reported;
    const Component* m_failedOwner = nullptr;
};

}  // namespace gb
