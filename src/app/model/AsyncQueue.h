#pragma once

#include <coroutine>
#include <cstddef>
#include <deque>
#include <memory>

namespace vitrel {

// Work that must not interleave with itself, run one piece at a time in the
// order it asked: `co_await queue.next()` waits for the turn, and the turn ends
// when the returned `Turn` is released or destroyed. The next waiter resumes on
// a later pass of the GUI thread's event loop, never inside the releasing code.
//
// The queue may go before the turns it handed out; a waiter that never got its
// turn then stays suspended (its owner is gone, so nothing may run on).
class AsyncQueue {
    struct State {
        bool held = false;
        std::deque<std::coroutine_handle<>> waiting;
    };

public:
    AsyncQueue();
    AsyncQueue(const AsyncQueue&) = delete;
    AsyncQueue& operator=(const AsyncQueue&) = delete;

    class Turn {
    public:
        Turn() = default;
        Turn(Turn&& other) noexcept;
        Turn& operator=(Turn&& other) noexcept;
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        ~Turn();

        bool holds() const { return m_state != nullptr; }
        // Hands the queue to the next waiter; a second call does nothing.
        void release();

    private:
        friend class AsyncQueue;
        explicit Turn(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        std::shared_ptr<State> m_state;
    };

    class Awaiter {
    public:
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> waiter);
        Turn await_resume();

    private:
        friend class AsyncQueue;
        explicit Awaiter(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        std::shared_ptr<State> m_state;
    };

    // The caller's turn: at once when the queue is free, else after every
    // earlier waiter has had its own.
    Awaiter next();

    // Someone holds the queue now.
    bool busy() const { return m_state->held; }
    // How many wait for their turn.
    std::size_t waiting() const { return m_state->waiting.size(); }

private:
    std::shared_ptr<State> m_state;
};

} // namespace vitrel
