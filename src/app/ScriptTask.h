#pragma once

#include <coroutine>
#include <exception>
#include <utility>

// A script's step as a coroutine, so that whoever runs the frames (the desktop's loop, headless
// fixed frames, or the browser, which calls each frame and may not be kept waiting) also decides
// when the script goes on. A task starts when it is awaited or run by a ScriptDriver, and hands
// over to what it awaits through the driver rather than by a direct resume: the driver's loop
// runs one coroutine at a time, so a long script never deepens the stack.
class ScriptDriver;

class [[nodiscard]] ScriptTask {
public:
    struct promise_type {
        ScriptDriver* driver = nullptr;
        std::coroutine_handle<> parent;
        bool value = false;
        std::exception_ptr failure;

        ScriptTask get_return_object() {
            return ScriptTask(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_value(bool v) { value = v; }
        void unhandled_exception() { failure = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    ScriptTask(ScriptTask&& other) noexcept : m_Handle(std::exchange(other.m_Handle, {})) {}
    ScriptTask& operator=(ScriptTask&& other) noexcept {
        if (this != &other) {
            if (m_Handle) m_Handle.destroy();
            m_Handle = std::exchange(other.m_Handle, {});
        }
        return *this;
    }
    ScriptTask(const ScriptTask&) = delete;
    ScriptTask& operator=(const ScriptTask&) = delete;
    ~ScriptTask() {
        if (m_Handle) m_Handle.destroy();
    }

    // Awaited from another task: runs this one to its end, then answers its result.
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle parent) noexcept;
    bool await_resume() const {
        if (m_Handle.promise().failure) std::rethrow_exception(m_Handle.promise().failure);
        return m_Handle.promise().value;
    }

private:
    friend class ScriptDriver;
    explicit ScriptTask(Handle h) : m_Handle(h) {}
    Handle m_Handle;
};

// What a script waits for before it goes on.
struct ScriptWait {
    enum class Kind { Frame, RealSeconds, Done };
    Kind kind = Kind::Done;
    double seconds = 0;
};

// Runs one task: Resume() runs it until it waits for a frame or for real time, or has ended.
class ScriptDriver {
public:
    void Start(ScriptTask task) {
        m_Task = std::move(task);
        m_Task.m_Handle.promise().driver = this;
        m_Next = m_Task.m_Handle;
        m_Wait = {};
    }
    ScriptWait Resume() {
        m_Wait = {};
        while (m_Next && m_Wait.kind == ScriptWait::Kind::Done)
            std::exchange(m_Next, {}).resume();
        return m_Wait;
    }
    // The ended task's result; rethrows what it threw.
    bool Result() const { return m_Task.await_resume(); }

    // For the awaiters: who runs next, and what the run waits for first.
    void Continue(std::coroutine_handle<> next) { m_Next = next; }
    void Wait(ScriptWait wait, std::coroutine_handle<> then) {
        m_Wait = wait;
        m_Next = then;
    }

private:
    ScriptTask m_Task{ScriptTask::Handle{}};
    std::coroutine_handle<> m_Next;
    ScriptWait m_Wait;
};

inline void ScriptTask::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.parent && p.driver) p.driver->Continue(p.parent);
}

inline void ScriptTask::await_suspend(Handle parent) noexcept {
    promise_type& child = m_Handle.promise();
    child.parent = parent;
    child.driver = parent.promise().driver;
    child.driver->Continue(m_Handle);
}

// co_await NextScriptFrame{}: one frame passes. co_await RealSeconds{s}: in a window, that much
// real time passes through the window's frames.
struct NextScriptFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(ScriptTask::Handle h) const noexcept {
        h.promise().driver->Wait({ScriptWait::Kind::Frame, 0}, h);
    }
    void await_resume() const noexcept {}
};

struct RealSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(ScriptTask::Handle h) const noexcept {
        h.promise().driver->Wait({ScriptWait::Kind::RealSeconds, seconds}, h);
    }
    void await_resume() const noexcept {}
};
