#include "app/model/AsyncQueue.h"

#include <QCoreApplication>
#include <QTimer>

namespace vitrel {

AsyncQueue::AsyncQueue() : m_state(std::make_shared<State>()) {}

AsyncQueue::Awaiter AsyncQueue::next() {
    return Awaiter(m_state);
}

bool AsyncQueue::Awaiter::await_ready() const noexcept {
    return !m_state->held && m_state->waiting.empty();
}

void AsyncQueue::Awaiter::await_suspend(std::coroutine_handle<> waiter) {
    m_state->waiting.push_back(waiter);
}

AsyncQueue::Turn AsyncQueue::Awaiter::await_resume() {
    // A waiter resumed by `release` already owns the queue; one that never
    // suspended takes it now.
    m_state->held = true;
    return Turn(m_state);
}

AsyncQueue::Turn::Turn(Turn&& other) noexcept : m_state(std::move(other.m_state)) {}

AsyncQueue::Turn& AsyncQueue::Turn::operator=(Turn&& other) noexcept {
    if (this != &other) {
        release();
        m_state = std::move(other.m_state);
    }
    return *this;
}

AsyncQueue::Turn::~Turn() {
    release();
}

void AsyncQueue::Turn::release() {
    if (!m_state) return;
    const std::shared_ptr<State> state = std::move(m_state);
    m_state.reset();
    if (state->waiting.empty()) {
        state->held = false;
        return;
    }
    // The queue stays held on the next waiter's behalf, so nobody can slip in
    // between this release and that waiter's resumption.
    const std::coroutine_handle<> waiter = state->waiting.front();
    state->waiting.pop_front();
    QTimer::singleShot(0, QCoreApplication::instance(), [waiter] { waiter.resume(); });
}

} // namespace vitrel
