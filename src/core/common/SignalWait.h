#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace vitrel {

// `co_await SignalWait(sender, &Sender::signal, timeout)` waits for one
// emission of a signal, at most `timeout` (a negative one: no limit), and
// says how the wait ended.
//
// QCoro's own signal awaiter is not used for this: its queued slot points
// into the awaiter, so a signal emitted twice in one pass of the event loop
// (or once just as the timeout fires) runs that slot again after the waiter
// has moved on and the awaiter is gone, and a sender destroyed mid-wait
// leaves the waiter suspended for ever. Here everything the wait connects is
// owned by the awaiter and only reaches it through a weak hold: a second
// emission, a late timeout or a wait torn down with its coroutine does
// nothing, and a sender that goes ends the wait at once.
//
// The waiter never resumes inside the sender's emission, only on a later pass
// of the thread's event loop.
class SignalWait {
public:
    enum class End {
        signalled,
        timedOut,
        senderGone, // the sender was destroyed first, or there was none
    };

    template <typename Sender, typename Signal>
    SignalWait(const Sender* sender, Signal signal, std::chrono::milliseconds timeout);
    ~SignalWait();
    // Moved only before it is awaited (the compiler moves the operand of a
    // co_await into the coroutine's frame).
    SignalWait(SignalWait&&) noexcept = default;
    SignalWait(const SignalWait&) = delete;
    SignalWait& operator=(const SignalWait&) = delete;

    bool await_ready() const noexcept;
    bool await_suspend(std::coroutine_handle<> waiter) noexcept;
    End await_resume() const noexcept;

private:
    struct State;

    SignalWait(const QObject* sender, std::chrono::milliseconds timeout);
    QObject* guard() const;
    void arm(QMetaObject::Connection signal);
    static void finish(const std::weak_ptr<State>& state, End how);

    std::shared_ptr<State> m_state;
};

struct SignalWait::State {
    // The receiver of every connection the wait makes: they all go with it.
    std::unique_ptr<QObject> guard = std::make_unique<QObject>();
    QTimer* timer = nullptr;
    QMetaObject::Connection signal;
    std::optional<End> end;
    std::coroutine_handle<> waiter;
};

inline SignalWait::SignalWait(const QObject* sender, std::chrono::milliseconds timeout)
    : m_state(std::make_shared<State>()) {
    if (!sender) {
        m_state->end = End::senderGone;
        return;
    }
    const std::weak_ptr<State> state = m_state;
    QObject::connect(sender, &QObject::destroyed, guard(), [state] { finish(state, End::senderGone); });
    if (timeout.count() >= 0) {
        m_state->timer = new QTimer(guard());
        m_state->timer->setSingleShot(true);
        QObject::connect(m_state->timer, &QTimer::timeout, guard(),
                         [state] { finish(state, End::timedOut); });
        m_state->timer->start(timeout);
    }
}

template <typename Sender, typename Signal>
SignalWait::SignalWait(const Sender* sender, Signal signal, std::chrono::milliseconds timeout)
    : SignalWait(static_cast<const QObject*>(sender), timeout) {
    if (m_state->end) return;
    arm(QObject::connect(sender, signal, guard(),
                         [state = std::weak_ptr<State>(m_state)] { finish(state, End::signalled); }));
}

inline SignalWait::~SignalWait() = default;

inline QObject* SignalWait::guard() const {
    return m_state->guard.get();
}

inline void SignalWait::arm(QMetaObject::Connection signal) {
    m_state->signal = std::move(signal);
}

inline bool SignalWait::await_ready() const noexcept {
    return m_state->end.has_value();
}

inline bool SignalWait::await_suspend(std::coroutine_handle<> waiter) noexcept {
    if (m_state->end) return false;
    m_state->waiter = waiter;
    return true;
}

inline SignalWait::End SignalWait::await_resume() const noexcept {
    return m_state->end.value_or(End::senderGone);
}

inline void SignalWait::finish(const std::weak_ptr<State>& state, End how) {
    const std::shared_ptr<State> s = state.lock();
    if (!s || s->end) return; // a second emission, or a timeout after the signal
    s->end = how;
    if (s->timer) s->timer->stop();
    QObject::disconnect(s->signal);
    if (!s->waiter) return;
    // Not inside the emission: the sender may be in the middle of a change, or
    // of its own destruction.
    QTimer::singleShot(0, [state] {
        std::coroutine_handle<> waiter;
        if (const std::shared_ptr<State> s = state.lock()) waiter = std::exchange(s->waiter, {});
        // The wait was torn down meanwhile (its coroutine destroyed): nothing to resume.
        if (waiter) waiter.resume();
    });
}

} // namespace vitrel
