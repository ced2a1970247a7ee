#pragma once
// The coroutine types under one name, gb::coro, for both standard libraries the game builds with:
// g++ 12's <coroutine>, and the web toolchain's older libc++, which has them only as
// <experimental/coroutine> (namespace std::experimental).
#if __has_include(<coroutine>)
#include <coroutine>
namespace gb::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace gb::coro
#else
#include <experimental/coroutine>
namespace gb::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace gb::coro
#endif
