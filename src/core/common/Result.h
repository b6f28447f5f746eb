#pragma once

#include <QString>
#include <QtGlobal>

#include <type_traits>
#include <utility>
#include <variant>

namespace vitrel {

// A value or an error (a short text unless the caller names another type).
// Used wherever a caller must branch on a failure; nothing in the core throws
// across a signal or a coroutine, a failure is a value that crosses every
// co_await as it is. Reading the value of a failure (or the error of a
// success) is a bug: it asserts.
template <typename T, typename E = QString> class [[nodiscard]] Result {
public:
    // Only for code that needs a placeholder before the real result (waiting
    // helpers): a failure with an empty text.
    Result() : m_state(std::in_place_index<1>, E(QString())) {}
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    // A typed error converts on its own; a text error goes through failure(),
    // so a string can never pass for a value by accident.
    Result(E error)
        requires(!std::is_same_v<E, QString> && !std::is_same_v<T, E>)
        : m_state(std::in_place_index<1>, std::move(error)) {}
    static Result failure(E error) {
        Result r;
        r.m_state.template emplace<1>(std::move(error));
        return r;
    }

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return checked(), std::get<0>(m_state); }
    T& value() & { return checked(), std::get<0>(m_state); }
    T&& value() && { return checked(), std::get<0>(std::move(m_state)); }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }
    // The error; the empty text on a success when E is a text.
    const E& error() const {
        if constexpr (std::is_same_v<E, QString>) {
            static const QString none;
            if (ok()) return none;
        }
        Q_ASSERT_X(!ok(), "Result::error", "the result is a success");
        return std::get<1>(m_state);
    }

private:
    void checked() const { Q_ASSERT_X(ok(), "Result::value", "the result is a failure"); }
    std::variant<T, E> m_state;
};

// The value-less form: success, or an error.
template <typename E> class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    Result(E error)
        requires(!std::is_same_v<E, QString>)
        : m_failed(true), m_error(std::move(error)) {}
    static Result failure(E error) {
        Result r;
        r.m_failed = true;
        r.m_error = std::move(error);
        return r;
    }
    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    // The error; as for a value's result, the empty text on a success when E
    // is a text, and a bug for any other error type.
    const E& error() const {
        if constexpr (!std::is_same_v<E, QString>) Q_ASSERT_X(!ok(), "Result::error", "the result is a success");
        return m_error;
    }

private:
    bool m_failed = false;
    E m_error{};
};

} // namespace vitrel
