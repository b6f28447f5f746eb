#pragma once

#include "stores/Keyring.h"

#include <QCoro/QCoroTimer>
#include <QStringList>

#include <chrono>
#include <map>
#include <utility>

namespace vitrel::test {

// A keyring in memory that records what it was asked and can be made to fail
// or to answer reads late.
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

    QCoro::Task<KeyringReply> read(QString service, QString account) override {
        calls.append(QStringLiteral("read ") + account);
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
    KeyringReply answer() const {
        KeyringReply r;
        r.status = failWith;
        if (!r.ok()) r.detail = QStringLiteral("test keyring failure");
        return r;
    }
};

} // namespace vitrel::test
