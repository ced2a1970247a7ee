#include "platform/routine/routine_scheduler.hpp"

#include <algorithm>

namespace gb {

namespace {
// Heap order: the earliest due on top, and among equal due times the one that waited first.
constexpr auto kDueLater = [](const auto& a, const auto& b) {
    return a.dueTime != b.dueTime ? a.dueTime > b.dueTime : a.order > b.order;
};
constexpr auto kEarlierOrder = [](const auto& a, const auto& b) { return a.order < b.order; };
}  // namespace

RoutineScheduler::StepResult RoutineScheduler::Step(Entry& e, bool listed, int64_t frame, double now) {
    Stepping self{e.id, e.owner, listed, false, m_stepping};
    m_stepping = &self;
    auto& promise = e.handle.promise();
    promise.wait = FrameRoutine::WaitKind::None;
    e.handle.resume();
    m_stepping = self.outer;
    if (promise.exception) {
        m_failure = std::exchange(promise.exception, {});
        return StepResult::Failed;
    }
    if (e.handle.done() || self.stopped) return StepResult::Ended;
    e.suspendFrame = frame;
    const bool seconds = promise.wait == FrameRoutine::WaitKind::Seconds;
    e.dueTime = seconds ? now + promise.waitSeconds : now;
    // A wait within the clock tolerance is a wait of one frame.
    e.timed = seconds && promise.waitSeconds > kClockTolerance;
    return StepResult::Waiting;
}

void RoutineScheduler::Fail(Entry& e) {
    e.handle.destroy();
    std::exception_ptr error = std::exchange(m_failure, {});
    // A routine started inside another's step fails the outer one too; say so once.
    if (m_onFailure && error != m_reported) {
        m_reported = error;
        m_onFailure(*e.owner, error);
    }
    std::rethrow_exception(error);
}

void RoutineScheduler::Park(const Entry& e, std::vector<Entry>& nextFrame) {
    if (e.timed) PushTimed(e);
    else nextFrame.push_back(e);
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
    switch (Step(e, false, frame, now)) {
    case StepResult::Failed: Fail(e);
    case StepResult::Ended: e.handle.destroy(); break;
    case StepResult::Waiting:
        e.order = m_nextOrder++;
        // Started during a pass: it joins the list being walked at the end, after the routines
        // that waited before it.
        Park(e, m_inPass ? m_startedInPass : m_nextFrame);
        break;
    }
    return e.id;
}

void RoutineScheduler::TakeDueTimed(int64_t frame, double now) {
    while (!m_timed.empty() && now + kClockTolerance >= m_timed.front().dueTime) {
        std::pop_heap(m_timed.begin(), m_timed.end(), kDueLater);
        Entry e = m_timed.back();
        m_timed.pop_back();
        if (e.stopped) --m_stoppedTimed;
        else (e.suspendFrame >= frame ? m_notYet : m_due).push_back(e);
    }
    for (const Entry& e : m_notYet) PushTimed(e);
    m_notYet.clear();
    std::sort(m_due.begin(), m_due.end(), kEarlierOrder);
}

void RoutineScheduler::ResumeDue(int64_t frame, double now) {
    const bool anyTimedDue = !m_timed.empty() && now + kClockTolerance >= m_timed.front().dueTime;
    if (m_nextFrame.empty() && !anyTimedDue) return;
    m_inPass = true;
    if (anyTimedDue) TakeDueTimed(frame, now);
    // Walk the frame's list and the due timed routines together, in resume order. Each entry is
    // taken out of its slot (id 0) before its step, so that a stop during the pass finds only
    // the copy that still counts.
    size_t a = 0, b = 0;
    bool failed = false;
    Entry failing;
    while (a < m_nextFrame.size() || b < m_due.size()) {
        const bool fromList = b == m_due.size() || (a < m_nextFrame.size() && m_nextFrame[a].order < m_due[b].order);
        Entry& slot = fromList ? m_nextFrame[a++] : m_due[b++];
        if (slot.stopped || slot.id == 0) continue;
        Entry e = slot;
        slot.id = 0;
        if (e.suspendFrame >= frame) {
            m_nextFrameOut.push_back(e);  // started this frame: waits for the next
            continue;
        }
        const StepResult result = Step(e, true, frame, now);
        if (result == StepResult::Waiting) Park(e, m_nextFrameOut);
        else if (result == StepResult::Ended) e.handle.destroy();
        else {
            failing = e;
            failed = true;
            break;
        }
    }
    // What the pass did not reach (after a failure) stays, in order.
    for (; a < m_nextFrame.size(); ++a)
        if (m_nextFrame[a].id != 0) m_nextFrameOut.push_back(m_nextFrame[a]);
    for (; b < m_due.size(); ++b)
        if (m_due[b].id != 0) PushTimed(m_due[b]);
    if (failed) {
        std::sort(m_nextFrameOut.begin(), m_nextFrameOut.end(), kEarlierOrder);
    }
    m_nextFrameOut.insert(m_nextFrameOut.end(), m_startedInPass.begin(), m_startedInPass.end());
    m_startedInPass.clear();
    m_due.clear();
    m_nextFrame.swap(m_nextFrameOut);
    m_nextFrameOut.clear();
    m_inPass = false;
    CompactTimed();
    if (failed) Fail(failing);
}

template <class Self, class Fn>
void RoutineScheduler::ForEachEntry(Self& self, Fn&& fn) {
    for (auto* list : {&self.m_nextFrame, &self.m_nextFrameOut, &self.m_startedInPass, &self.m_due})
        for (auto& e : *list)
            if (e.id != 0) fn(e, false);
    for (auto& e : self.m_timed)
        if (e.id != 0) fn(e, true);
}

void RoutineScheduler::StopEntry(Entry& e, bool inHeap) {
    if (e.stopped) return;
    e.stopped = true;
    e.handle.destroy();
    e.handle = {};
    if (inHeap) ++m_stoppedTimed;
}

void RoutineScheduler::Stop(RoutineId id) {
    if (id == 0) return;
    for (Stepping* s = m_stepping; s; s = s->outer)
        if (s->id == id) s->stopped = true;
    ForEachEntry(*this, [&](Entry& e, bool inHeap) {
        if (e.id == id) StopEntry(e, inHeap);
    });
    CompactTimed();
}

void RoutineScheduler::StopOwner(const Component& owner) {
    // The owner's routines in the middle of a step stop when they suspend.
    for (Stepping* s = m_stepping; s; s = s->outer)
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
    for (auto* list : {&m_nextFrame, &m_timed, &m_nextFrameOut, &m_startedInPass, &m_due}) list->clear();
    m_stoppedTimed = 0;
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
    if (id == 0) return false;
    for (const Stepping* s = m_stepping; s; s = s->outer)
        if (s->id == id) return !s->stopped;
    bool running = false;
    ForEachEntry(*this, [&](const Entry& e, bool) { running |= e.id == id && !e.stopped; });
    return running;
}

size_t RoutineScheduler::Count() const {
    size_t count = 0;
    for (const Stepping* s = m_stepping; s; s = s->outer) count += s->listed && !s->stopped;
    ForEachEntry(*this, [&](const Entry& e, bool) { count += !e.stopped; });
    return count;
}

}  // namespace gb
