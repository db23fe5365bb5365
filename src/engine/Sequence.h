#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Sequencer;
class Time;

// What a suspended sequence waits for.
struct SequenceWait {
    enum class Kind { None, NextFrame, Seconds, Until };
    Kind kind = Kind::None;
    int64_t sinceFrame = 0;
    double due = 0;
    std::function<bool()> predicate;
};

struct SequenceRoot;

// A timed sequence: a C++20 coroutine that runs its first step at once, then resumes from the
// frame loop after each wait. Awaiting another Sequence runs it to its end before going on.
// A sequence made and neither started nor awaited would never run: the build refuses it.
class [[nodiscard]] Sequence {
public:
    struct promise_type {
        SequenceRoot* root = nullptr;
        std::coroutine_handle<> continuation;
        SequenceWait wait;

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { throw; }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : m_Handle(h) {}
    Sequence(Sequence&& o) noexcept : m_Handle(std::exchange(o.m_Handle, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            Reset();
            m_Handle = std::exchange(o.m_Handle, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    ~Sequence() { Reset(); }

    // Awaiting a sequence inside another runs the inner one in place. The outer one hands over
    // to it, and it back to the outer one at its end, through the sequencer's step rather than
    // by a direct resume or a tail call: the stack stays as deep however long the chain, and
    // no tail calls are needed (WebAssembly has them only in newer browsers).
    bool await_ready() const noexcept { return !m_Handle || m_Handle.done(); }
    void await_suspend(std::coroutine_handle<promise_type> parent) noexcept;
    void await_resume() const noexcept {}

    Handle Release() { return std::exchange(m_Handle, {}); }

private:
    void Reset() {
        if (m_Handle) m_Handle.destroy();
        m_Handle = {};
    }
    Handle m_Handle;
};

// Awaiters. Each records its wait on the suspended sequence; the sequencer checks it once a frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Sequence::promise_type> h) const noexcept;
    void await_resume() const noexcept {}
};

struct Seconds {
    explicit Seconds(double s) : seconds(s) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Sequence::promise_type> h) const noexcept;
    void await_resume() const noexcept {}
};

// Tests the predicate at once; when it does not hold yet, tests it again once per frame. The
// predicate lives as long as the wait, so it must not reach into what a stop may free: to wait
// for another object's callback, await a Completion (engine/Completion.h) instead of a flag.
struct Until {
    explicit Until(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(std::coroutine_handle<Sequence::promise_type> h) noexcept;
    void await_resume() const noexcept {}
};

// One started sequence, with the innermost frame that is waiting now.
struct SequenceRoot {
    Sequence::Handle root;
    std::coroutine_handle<Sequence::promise_type> leaf;
    // The frame that runs next in this step: an awaited sequence, or the one that awaited a
    // sequence that has just ended.
    std::coroutine_handle<> handover;
    Sequencer* sequencer = nullptr;  // the one that started it: its awaiters read its clock
    const void* owner = nullptr;
    uint64_t id = 0;
    bool running = false;
    bool stopRequested = false;
    bool finished = false;
};

// A handle to stop a started sequence; harmless once the sequence has ended.
class SequenceHandle {
public:
    SequenceHandle() = default;
    SequenceHandle(Sequencer* s, uint64_t id) : m_Sequencer(s), m_Id(id) {}
    void Stop();
    bool IsRunning() const;
    uint64_t Id() const { return m_Id; }

private:
    Sequencer* m_Sequencer = nullptr;
    uint64_t m_Id = 0;
};

// Runs the sequences of one scene, resuming them in the order they were started. Waits count
// from the scene's clock.
class Sequencer {
public:
    explicit Sequencer(const Time& clock) : m_Clock(&clock) {}
    ~Sequencer();
    SequenceHandle Start(Sequence sequence, const void* owner = nullptr);
    void Stop(uint64_t id);
    void StopAllOf(const void* owner);
    void StopAll();
    bool IsRunning(uint64_t id) const;
    // Frame step: resume every sequence whose wait is over.
    void Resume(int64_t frame, double now);
    // For drawing on demand: whether a sequence needs the next frame, and the earliest timed wait.
    bool NeedsFrame() const;
    double NextDue() const;  // +infinity when no sequence waits on time
    int Count() const;

    // The frame and the game time a wait starting now counts from.
    int64_t CurrentFrame() const;
    double CurrentTime() const;

private:
    void Step(SequenceRoot& entry);
    void Destroy(SequenceRoot& entry);
    const Time* m_Clock;
    std::vector<std::unique_ptr<SequenceRoot>> m_Roots;
    std::vector<std::unique_ptr<SequenceRoot>> m_Started;  // started during Resume
    bool m_Resuming = false;
    uint64_t m_NextId = 1;
};

}  // namespace engine
