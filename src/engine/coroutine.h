#pragma once
// C++20 coroutines. Older libc++ (the browser build's) only has the
// Coroutines TS header; its names are brought into std so the rest of the
// code is written once against <coroutine>.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
