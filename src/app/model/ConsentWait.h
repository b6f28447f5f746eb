#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace vitrel {

// A suspended operation that waits for the person's answer on the consent
// sheet (a report run waits for a Bool, a Lab send for the model's reply).
// It is resumed exactly once: a second resume does nothing, and an answer that
// comes before the operation suspends is handed over without suspending. The
// owner must resume every wait it holds before it goes (with the "no" value),
// so no operation is left suspended for ever.
template <typename T> class ConsentWait {
    // What the copies of one wait share. Declared before the awaiter names it.
    struct State {
        std::optional<T> value;
        std::coroutine_handle<> handle;
    };

public:
    ConsentWait() : m_state(std::make_shared<State>()) {}

    // Resumes the waiting operation with the answer; nothing when it already was.
    void resume(T value) const {
        if (m_state->value) return;
        m_state->value.emplace(std::move(value));
        if (auto handle = std::exchange(m_state->handle, {})) handle.resume();
    }
    bool resumed() const { return m_state->value.has_value(); }

    // Two waits are one when they share their state (copies of one wait).
    bool operator==(const ConsentWait& other) const { return m_state == other.m_state; }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->value.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) noexcept { state->handle = handle; }
        T await_resume() { return std::move(*state->value); }
    };
    Awaiter operator co_await() const { return Awaiter{m_state}; }

private:
    std::shared_ptr<State> m_state;
};

} // namespace vitrel
