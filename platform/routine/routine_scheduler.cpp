#include "platform/routine/routine_scheduler.hpp"

#include <algorithm>
#include <limits>

namespace gb {

void RoutineScheduler::Reserve(size_t routines) {
    for (auto* list : {&m_due, &m_dueToFrameList, &m_startedInPass, &m_scratch}) list->reserve(routines);
}

namespace {
// Heap order: the earliest due on top, and among equal due times the one that waited first.
constexpr auto kDueLater = [](const auto& a, const auto& b) {
    return a.dueTime != b.dueTime ? a.dueTime > b.dueTime : a.order > b.order;
};
constexpr auto kEarlierOrder = [](const auto& a, const auto& b) { return a.order < b.order; };
}  // namespace

RoutineScheduler::StepResult RoutineScheduler::AfterStep(Entry& e, bool stopped, int64_t frame, double now) {
    auto& promise = e.handle.promise();
    if (promise.exception) [[unlikely]] {
        m_failure = std::exchange(promise.exception, {});
        return StepResult::Failed;
    }
    if (e.handle.done() || stopped) return StepResult::Ended;
    e.suspendFrame = frame;
    const bool seconds = promise.wait == FrameRoutine::WaitKind::Seconds;
    e.dueTime = seconds ? now + promise.waitSeconds : now;
    // A wait within the clock tolerance is a wait of one frame.
    e.timed = seconds && promise.waitSeconds > kClockTolerance;
    return StepResult::Waiting;
}

void RoutineScheduler::Fail(const Component& owner) {
    std::exception_ptr error = std::exchange(m_failure, {});
    // A routine started inside another's step fails the outer one too; say so once.
    if (m_onFailure && error != m_reported) {
        m_reported = error;
        m_onFailure(owner, error);
    }
    std::rethrow_exception(error);
}

void RoutineScheduler::PushTimed(const Entry& e) {
    m_timed.push_back(e);
    std::push_heap(m_timed.begin(), m_timed.end(), kDueLater);
}

RoutineId RoutineScheduler::Start(Component& owner, FrameRoutine routine, int64_t frame, double now) {
    if (!routine.Valid()) return 0;
    Entry e;
    e.handle = routine.Release();
    e.owner = &owner;
    e.id = m_nextId++;
    FirstStep self{e.id, e.owner, false, m_firstSteps};
    m_firstSteps = &self;
    e.handle.resume();
    m_firstSteps = self.outer;
    const StepResult result = AfterStep(e, self.stopped, frame, now);
    if (result != StepResult::Waiting) {
        e.handle.destroy();
        if (result == StepResult::Failed) Fail(owner);
        return e.id;
    }
    e.order = m_nextOrder++;
    if (e.timed) PushTimed(e);
    // Started during a pass: it joins the frame list at the end, after the routines that
    // waited before it.
    else (m_inPass ? m_startedInPass : m_nextFrame).push_back(e);
    return e.id;
}

void RoutineScheduler::Drop(Entry& e) {
    e.stopped = true;
    e.handle = {};
}

inline void RoutineScheduler::Resume(Entry& e) {
    // No need to clear the promise's wait first: a routine that suspends has set it, and one
    // that ended is done().
    m_resuming = &e;
    e.handle.resume();
}

bool RoutineScheduler::ResumeRange(size_t begin, size_t end, int64_t frame, double now) {
    // The frame list does not grow during a pass, so its block stays where it is.
    Entry* const last = m_nextFrame.data() + end;
    for (Entry* at = m_nextFrame.data() + begin; at != last; ++at) {
        Entry& e = *at;
        if (e.stopped) continue;
        const FrameRoutine::Handle handle = e.handle;  // a stop meanwhile leaves it valid
        Resume(e);
        // Waits a frame again: it stays where it is. A routine that threw is done().
        if (!handle.done() && handle.promise().wait == FrameRoutine::WaitKind::NextFrame && !e.stopped)
            [[likely]] continue;
        if (!Refile(e, false, frame, now)) return false;
    }
    return true;
}

bool RoutineScheduler::Refile(Entry& e, bool fromHeap, int64_t frame, double now) {
    const StepResult result = AfterStep(e, e.stopped, frame, now);
    if (result == StepResult::Waiting && e.timed == fromHeap) {
        if (!fromHeap) return true;  // stays where it is
        PushTimed(e);
    } else if (result == StepResult::Waiting) {
        if (fromHeap) m_dueToFrameList.push_back(e);
        else PushTimed(e);
    } else {
        e.handle.destroy();
    }
    Drop(e);
    m_frameListHoles |= !fromHeap;
    if (result != StepResult::Failed) return true;
    m_failedOwner = e.owner;  // for the report once the pass has settled
    return false;
}

void RoutineScheduler::TakeDueTimed(int64_t frame, double now) {
    while (!m_timed.empty() && now + kClockTolerance >= m_timed.front().dueTime) {
        std::pop_heap(m_timed.begin(), m_timed.end(), kDueLater);
        const Entry e = m_timed.back();
        m_timed.pop_back();
        if (e.stopped) --m_stoppedTimed;
        else (e.suspendFrame >= frame ? m_scratch : m_due).push_back(e);
    }
    for (const Entry& e : m_scratch) PushTimed(e);
    m_scratch.clear();
    std::sort(m_due.begin(), m_due.end(), kEarlierOrder);
}

void RoutineScheduler::ResumeDue(int64_t frame, double now) {
    const bool timedDue = !m_timed.empty() && now + kClockTolerance >= m_timed.front().dueTime;
    if (m_nextFrame.empty() && !timedDue) return;
    m_inPass = true;
    if (timedDue) TakeDueTimed(frame, now);
    // The frame list and the due timed routines together, in resume order, each resumed where
    // it lies: neither list grows during the pass, so a stop finds the routine in its slot.
    // Routines started earlier in this frame are at the end of the frame list; they wait.
    size_t count = m_nextFrame.size();
    while (count > 0 && m_nextFrame[count - 1].suspendFrame >= frame) --count;
    size_t a = 0, b = 0;
    bool ok = true;
    for (;;) {
        size_t end = count;
        if (b < m_due.size()) {
            end = static_cast<size_t>(std::lower_bound(m_nextFrame.begin() + static_cast<ptrdiff_t>(a),
                                                       m_nextFrame.begin() + static_cast<ptrdiff_t>(count),
                                                       m_due[b], kEarlierOrder) -
                                      m_nextFrame.begin());
        }
        ok = ResumeRange(a, end, frame, now);
        a = end;
        if (!ok || b == m_due.size()) break;
        Entry& e = m_due[b++];
        if (e.stopped) continue;
        Resume(e);
        ok = Refile(e, true, frame, now);
        if (!ok) break;
    }
    m_resuming = nullptr;
    // What a failure left unreached stays as it was.
    for (; b < m_due.size(); ++b)
        if (!m_due[b].stopped) PushTimed(m_due[b]);
    m_due.clear();
    SettleFrameList();
    m_inPass = false;
    CompactTimed();
    if (!ok) Fail(*m_failedOwner);
}

void RoutineScheduler::SettleFrameList() {
    if (!m_dueToFrameList.empty()) {
        m_scratch.resize(m_nextFrame.size() + m_dueToFrameList.size());
        std::merge(m_nextFrame.begin(), m_nextFrame.end(), m_dueToFrameList.begin(), m_dueToFrameList.end(),
                   m_scratch.begin(), kEarlierOrder);
        m_nextFrame.swap(m_scratch);
        m_scratch.clear();
        m_dueToFrameList.clear();
    }
    m_nextFrame.insert(m_nextFrame.end(), m_startedInPass.begin(), m_startedInPass.end());
    m_startedInPass.clear();
    // Last, so that routines stopped in any of the lists merged above go too.
    if (m_frameListHoles) {
        std::erase_if(m_nextFrame, [](const Entry& e) { return e.stopped; });
        m_frameListHoles = false;
    }
}

template <class Self, class Fn>
void RoutineScheduler::ForEachEntry(Self& self, Fn&& fn) {
    for (auto* list : {&self.m_nextFrame, &self.m_due, &self.m_dueToFrameList, &self.m_startedInPass})
        for (auto& e : *list) fn(e, false);
    for (auto& e : self.m_timed) fn(e, true);
}

void RoutineScheduler::StopEntry(Entry& e, bool inHeap) {
    if (e.stopped) return;
    e.stopped = true;
    if (&e == m_resuming) return;  // destroyed by its step once it suspends
    e.handle.destroy();
    e.handle = {};
    if (inHeap) ++m_stoppedTimed;
    else m_frameListHoles = true;
}

void RoutineScheduler::Stop(RoutineId id) {
    if (id == 0) return;
    for (FirstStep* s = m_firstSteps; s; s = s->outer)
        if (s->id == id) s->stopped = true;
    ForEachEntry(*this, [&](Entry& e, bool inHeap) {
        if (e.id == id) StopEntry(e, inHeap);
    });
    CompactTimed();
}

void RoutineScheduler::StopOwner(const Component& owner) {
    for (FirstStep* s = m_firstSteps; s; s = s->outer)
        if (s->owner == &owner) s->stopped = true;
    ForEachEntry(*this, [&](Entry& e, bool inHeap) {
        if (e.owner == &owner) StopEntry(e, inHeap);
    });
    CompactTimed();
}

void RoutineScheduler::CompactTimed() {
    // Stopped entries wait in the heap until they would have been due; sweep them once they are
    // half of it, so that a heap of long waits stopped early does not grow.
    if (m_stoppedTimed * 2 <= m_timed.size() + 16) return;
    std::erase_if(m_timed, [](const Entry& e) { return e.stopped; });
    std::make_heap(m_timed.begin(), m_timed.end(), kDueLater);
    m_stoppedTimed = 0;
}

void RoutineScheduler::Clear() {
    ForEachEntry(*this, [](Entry& e, bool) {
        if (!e.stopped) e.handle.destroy();
    });
    for (auto* list : {&m_nextFrame, &m_timed, &m_due, &m_dueToFrameList, &m_startedInPass}) list->clear();
    m_stoppedTimed = 0;
    m_frameListHoles = false;
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
    if (id == 0) return false;
    for (const FirstStep* s = m_firstSteps; s; s = s->outer)
        if (s->id == id) return !s->stopped;
    bool running = false;
    ForEachEntry(*this, [&](const Entry& e, bool) { running |= e.id == id && !e.stopped; });
    return running;
}

size_t RoutineScheduler::Count() const {
    size_t count = 0;
    ForEachEntry(*this, [&](const Entry& e, bool) { count += !e.stopped; });
    return count;
}

}  // namespace gb
