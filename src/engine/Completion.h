#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Sequence.h"

namespace engine {

// A one-shot signal that a sequence awaits and another object raises through a callback.
//
// The callback side holds the signal's shared state, never a reference into the waiting
// sequence's frame: an object that keeps the callback and calls it late (after a replay, a quit
// or a torn-down scene stopped the sequence), twice, or never, does no harm. A sequence waits on
// an operation that takes a completion callback in one line:
//
//     co_await WhenDone([&](auto done) { m_Board->HandleLose(done); });
//
// Awaiting tests the signal at once, then once per frame, as Until does.
class Completion {
public:
    Completion() : m_Done(std::make_shared<bool>(false)) {}

    // The callback side, for an operation that takes a std::function<void()>.
    std::function<void()> Callback() const {
        return [done = m_Done] { *done = true; };
    }
    void Complete() const { *m_Done = true; }
    bool IsDone() const { return *m_Done; }

    bool await_ready() const noexcept { return IsDone(); }
    void await_suspend(std::coroutine_handle<Sequence::promise_type> h) const;
    void await_resume() const noexcept {}

private:
    std::shared_ptr<bool> m_Done;
};

// Starts an operation with a fresh completion's callback and hands the completion back to await.
// `start` runs at once, so it may capture by reference.
template <typename Start>
Completion WhenDone(Start&& start) {
    Completion c;
    std::forward<Start>(start)(c.Callback());
    return c;
}

// Waits until every one of several completions is done, whatever order they come in.
class AllOf {
public:
    // Variadic rather than a braced list: g++ 12 cannot build an initializer_list inside a
    // coroutine's co_await.
    template <typename... Parts>
    explicit AllOf(Parts... parts) : m_Parts{std::move(parts)...} {}

    bool IsDone() const;
    bool await_ready() const noexcept { return IsDone(); }
    void await_suspend(std::coroutine_handle<Sequence::promise_type> h) const;
    void await_resume() const noexcept {}

private:
    std::vector<Completion> m_Parts;
};

}  // namespace engine
