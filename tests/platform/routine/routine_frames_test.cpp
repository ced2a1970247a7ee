// Routine frames come from reused blocks: a routine's locals stay its own across waits while
// routines of every size start and end around it, and a frame too large for the blocks still works.
#include <gtest/gtest.h>

#include <array>
#include <coroutine>
#include <vector>

#include "platform/routine/frame_routine.hpp"

namespace gb::test {
namespace {

// Fills its frame with its own id, waits a frame, then counts how much of it still holds the id.
template <int Ints>
FrameRoutine Holder(int id, std::vector<int>& intact) {
    std::array<int, Ints> local;
    local.fill(id);
    co_await NextFrame{};
    int same = 0;
    for (int v : local) same += v == id ? 1 : 0;
    intact[static_cast<size_t>(id)] = same;
}

struct Started {
    FrameRoutine::Handle handle;
    int ints;
};

template <int Ints>
Started Start(int id, std::vector<int>& intact) {
    FrameRoutine routine = Holder<Ints>(id, intact);
    Started s{routine.Release(), Ints};
    s.handle.resume();  // to the wait, as StartRoutine runs the first step
    return s;
}

// Small, middle-sized and larger-than-pooled frames, started in turn.
Started StartOfSize(int id, std::vector<int>& intact) {
    switch (id % 3) {
    case 0: return Start<4>(id, intact);
    case 1: return Start<120>(id, intact);
    default: return Start<900>(id, intact);
    }
}

TEST(RoutineFrames, LocalsStayARoutinesOwnWhileOthersStartAndEnd) {
    constexpr int kFirst = 300, kSecond = 300;
    std::vector<int> intact(kFirst + kSecond, -1);
    std::vector<Started> live;
    for (int id = 0; id < kFirst; ++id) live.push_back(StartOfSize(id, intact));
    // Every other routine ends before its wait is over: its frame goes back to be reused.
    std::vector<Started> kept;
    for (size_t i = 0; i < live.size(); ++i) {
        if (i % 2 == 0) live[i].handle.destroy();
        else kept.push_back(live[i]);
    }
    for (int id = kFirst; id < kFirst + kSecond; ++id) kept.push_back(StartOfSize(id, intact));
    for (Started& s : kept) {
        s.handle.resume();
        EXPECT_TRUE(s.handle.done());
        s.handle.destroy();
    }
    for (int id = 0; id < kFirst + kSecond; ++id) {
        const bool ended = id < kFirst && id % 2 == 0;
        const int ints = id % 3 == 0 ? 4 : id % 3 == 1 ? 120 : 900;
        EXPECT_EQ(intact[static_cast<size_t>(id)], ended ? -1 : ints) << "routine " << id;
    }
}

}  // namespace
}  // namespace gb::test
