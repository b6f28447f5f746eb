#pragma once

#include "common/Result.h"
#include "stores/Keyring.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <map>
#include <memory>
#include <optional>

namespace vitrel {

// The cloud providers' API keys, one keyring item per provider account
// ("anthropic", "openai", "gemini") under one service, with a cache of the keys
// set or read during this run. A key is cached only once the keyring holds it,
// so what `has` and `get` report is what the next launch will find.
//
// GUI thread only. Operations may overlap (they are awaited); the newest `set`
// or `remove` of an account decides its cached value.
class KeychainStore {
public:
    static QString serviceName() { return QStringLiteral("com.vitrel.advisor.mac"); }

    // `service` is for tests that must not share the app's items.
    explicit KeychainStore(std::shared_ptr<Keyring> keyring, QString service = serviceName());

    // Stores the key, replacing the account's old one in place; on failure the
    // old key stays and the error text says why.
    QCoro::Task<Result<void>> set(QString key, QString account);
    QCoro::Task<bool> has(QString account);
    // The key, or nothing when there is none, it is not UTF-8 text, or the
    // keyring failed (asked again next time).
    QCoro::Task<std::optional<QString>> get(QString account);
    QCoro::Task<Result<void>> remove(QString account);

private:
    // Shared with running operations, so the store may go before they finish.
    struct State {
        std::shared_ptr<Keyring> keyring;
        QString service;
        std::map<QString, QString> cache;
        // Counts the sets and removes of each account, so that a read that
        // started before one of them never caches what it found.
        std::map<QString, quint64> changes;
    };
    std::shared_ptr<State> m_state;
};

} // namespace vitrel
