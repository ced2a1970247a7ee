#include "platform/routine/routine_scheduler.hpp"

#include <algorithm>

namespace gb {

namespace {
// The game clock is a sum of float frame times; a due time reached up to rounding counts.
constexpr double kClockTolerance = 1e-9;
}  // namespace

bool RoutineScheduler::Step(Entry& e, int64_t frame, double now) {
    auto handle = e.handle;
    m_running.push_back({e.id, e.owner});
    handle.promise().wait = FrameRoutine::WaitKind::None;
    handle.resume();
    m_running.pop_back();
    auto stopped = std::find(m_stoppedWhileRunning.begin(), m_stoppedWhileRunning.end(), e.id);
    const bool stoppedInside = stopped != m_stoppedWhileRunning.end();
    if (stoppedInside) m_stoppedWhileRunning.erase(stopped);
    if (handle.done() || stoppedInside) return false;
    auto& p = handle.promise();
    e.suspendFrame = frame;
    e.dueTime = p.wait == FrameRoutine::WaitKind::Seconds ? now + p.waitSeconds : now;
    return true;
}

bool RoutineScheduler::IsStepping(RoutineId id) const {
    return std::any_of(m_running.begin(), m_running.end(), [&](const Stepping& s) { return s.id == id; });
}

RoutineId RoutineScheduler::Start(Component& owner, FrameRoutine routine, int64_t frame, double now) {
    if (!routine.Valid()) return 0;
    Entry e;
    e.handle = routine.Release();
    e.owner = &owner;
    e.id = m_nextId++;
    if (!Step(e, frame, now)) {
        e.handle.destroy();
        return e.id;
    }
    m_entries.push_back(e);
    return e.id;
}

void RoutineScheduler::ResumeDue(int64_t frame, double now) {
    // Routines started during this pass are appended and wait at least until the next frame.
    const size_t count = m_entries.size();
    for (size_t i = 0; i < count; ++i) {
        if (m_entries[i].stopped || m_entries[i].suspendFrame >= frame) continue;
        if (now + kClockTolerance < m_entries[i].dueTime) continue;
        Entry e = m_entries[i];  // copy: the step may append and reallocate
        const bool alive = Step(e, frame, now);
        Entry& slot = m_entries[i];
        if (!alive) {
            e.handle.destroy();
            slot.handle = {};
            slot.stopped = true;
            m_needsCompact = true;
            continue;
        }
        slot.suspendFrame = e.suspendFrame;
        slot.dueTime = e.dueTime;
    }
    Compact();
}

void RoutineScheduler::Stop(RoutineId id) {
    MarkStopped(id);
    Compact();
}

void RoutineScheduler::MarkStopped(RoutineId id) {
    if (id == 0) return;
    if (IsStepping(id)) {
        if (std::find(m_stoppedWhileRunning.begin(), m_stoppedWhileRunning.end(), id) == m_stoppedWhileRunning.end())
            m_stoppedWhileRunning.push_back(id);
    }
    for (auto& e : m_entries) {
        if (e.id != id || e.stopped) continue;
        e.stopped = true;
        m_needsCompact = true;
        // A coroutine in the middle of a step is destroyed by the step once it suspends.
        if (!IsStepping(id)) e.handle.destroy();
        e.handle = {};
    }
}

void RoutineScheduler::StopOwner(const Component& owner) {
    // Compacting waits for the end: done inside the loop it would shift entries past the index.
    for (auto& e : m_entries) {
        if (e.owner == &owner && !e.stopped) MarkStopped(e.id);
    }
    // The owner's routines in the middle of a first step are not listed yet; they stop when
    // they suspend.
    for (const Stepping& s : m_running) {
        if (s.owner == &owner) MarkStopped(s.id);
    }
    Compact();
}

void RoutineScheduler::Clear() {
    for (auto& e : m_entries) {
        if (!e.stopped && e.handle) e.handle.destroy();
    }
    m_entries.clear();
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
    if (id == 0) return false;
    if (IsStepping(id)) {
        return std::find(m_stoppedWhileRunning.begin(), m_stoppedWhileRunning.end(), id) == m_stoppedWhileRunning.end();
    }
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.id == id && !e.stopped; });
}

size_t RoutineScheduler::Count() const {
    return static_cast<size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return !e.stopped; }));
}

void RoutineScheduler::Compact() {
    if (!m_needsCompact || !m_running.empty()) return;
    std::erase_if(m_entries, [](const Entry& e) { return e.stopped; });
    m_needsCompact = false;
}

}  // namespace gb
