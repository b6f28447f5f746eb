#pragma once

#include "stores/Keyring.h"

#include <QCoro/QCoroTimer>
#include <QStringList>

#include <chrono>
#include <coroutine>
#include <map>
#include <utility>
#include <vector>

namespace vitrel::test {

// A keyring in memory that records what it was asked and can be made to fail,
// to answer reads late, or to hold them until the test lets them go.
class MemoryKeyring final : public Keyring {
public:
    using Item = std::pair<QString, QString>; // service, account
    std::map<Item, QByteArray> items;
    QStringList calls; // "read anthropic", "write anthropic", "remove anthropic"
    // When not Ok, every call fails with this status.
    KeyringReply::Status failWith = KeyringReply::Status::Ok;
    // A read answers after this long, with what was stored when it was asked.
    std::chrono::milliseconds readDelay{0};

    int count(const QString& call) const { return int(calls.count(call)); }

    // From now on, reads wait unanswered, as a keyring waiting on its unlock
    // prompt keeps them, until pass() or release() answers them (with what is
    // stored then). A test must let every held read go before the keyring goes.
    void hold() { m_holding = true; }
    // Answers the reads held so far, in the order they came; later reads are held too.
    void pass() {
        for (std::coroutine_handle<> h : std::exchange(m_held, {}))
            h.resume();
    }
    // Stops holding and answers the reads held so far.
    void release() {
        m_holding = false;
        pass();
    }
    // How many reads wait for pass() or release().
    qsizetype held() const { return qsizetype(m_held.size()); }

    QCoro::Task<KeyringReply> read(QString service, QString account) override {
        calls.append(QStringLiteral("read ") + account);
        if (m_holding) {
            Held held{this};
            co_await held;
        }
        KeyringReply reply = answer();
        if (reply.ok()) {
            auto it = items.find({service, account});
            if (it == items.end())
                reply.status = KeyringReply::Status::NotFound;
            else
                reply.secret = it->second;
        }
        if (readDelay.count() > 0) co_await QCoro::sleepFor(readDelay);
        co_return reply;
    }

    QCoro::Task<KeyringReply> write(QString service, QString account, QString secret) override {
        calls.append(QStringLiteral("write ") + account);
        KeyringReply reply = answer();
        if (reply.ok()) items[{service, account}] = secret.toUtf8();
        co_return reply;
    }

    QCoro::Task<KeyringReply> remove(QString service, QString account) override {
        calls.append(QStringLiteral("remove ") + account);
        KeyringReply reply = answer();
        if (reply.ok() && items.erase({service, account}) == 0) reply.status = KeyringReply::Status::NotFound;
        co_return reply;
    }

private:
    struct Held {
        MemoryKeyring* keyring;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) const { keyring->m_held.push_back(h); }
        void await_resume() const noexcept {}
    };
    bool m_holding = false;
    std::vector<std::coroutine_handle<>> m_held;

    KeyringReply answer() const {
        KeyringReply r;
        r.status = failWith;
        if (!r.ok()) r.detail = QStringLiteral("test keyring failure");
        return r;
    }
};

} // namespace vitrel::test
