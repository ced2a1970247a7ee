#pragma once
// FrameRoutine: timed behaviour written as a C++20 coroutine owned by a component.
//
//   FrameRoutine Blink() {
//       co_await WaitSeconds{0.5};   // scaled game time
//       co_await NextFrame{};        // resumes in the next frame's routine phase
//   }
//   StartRoutine(Blink());           // the first step runs inside this call
//
// The scene's RoutineScheduler resumes routines once per frame, after the delayed calls.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace gb {

using RoutineId = uint64_t;

struct NextFrame {};
struct WaitSeconds {
    double seconds = 0;
};

class FrameRoutine {
public:
    enum class WaitKind : uint8_t { None, NextFrame, Seconds };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        double waitSeconds = 0;

        // Routine frames come from pools of blocks of a few sizes (routine_frames.cpp): weapons
        // start a routine on every attack, and once the pools have grown that takes nothing from
        // the heap.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;

        FrameRoutine get_return_object() {
            return FrameRoutine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        // An exception that leaves the routine's body is kept here; the scheduler takes it after
        // the step and hands it on to the scene, which ends the run.
        void unhandled_exception() noexcept { exception = std::current_exception(); }
        std::exception_ptr exception;

        std::suspend_always await_transform(NextFrame) noexcept {
            wait = WaitKind::NextFrame;
            return {};
        }
        std::suspend_always await_transform(WaitSeconds w) noexcept {
            wait = WaitKind::Seconds;
            waitSeconds = w.seconds;
            return {};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    FrameRoutine() = default;
    FrameRoutine(FrameRoutine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    FrameRoutine& operator=(FrameRoutine&& other) noexcept {
        if (this != &other) {
            Reset();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    FrameRoutine(const FrameRoutine&) = delete;
    FrameRoutine& operator=(const FrameRoutine&) = delete;
    ~FrameRoutine() { Reset(); }

    // Hands the coroutine over to the scheduler.
    Handle Release() { return std::exchange(m_handle, {}); }
    bool Valid() const { return static_cast<bool>(m_handle); }

private:
    explicit FrameRoutine(Handle h) : m_handle(h) {}
    void Reset() {
        if (m_handle) m_handle.destroy();
        m_handle = {};
    }
    Handle m_handle;
};

}  // namespace gb
