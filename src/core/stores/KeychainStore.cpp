#include "stores/KeychainStore.h"

#include "common/Log.h"
#include "common/Text.h"

namespace vitrel {

namespace {

// The keyring's failure with the system's own words, for the log.
QString reason(const KeyringReply& reply) {
    switch (reply.status) {
    case KeyringReply::Status::Denied:
        return QStringLiteral("the keyring refused access");
    case KeyringReply::Status::TimedOut:
        return QStringLiteral("the keyring did not answer");
    default:
        if (reply.detail.isEmpty()) return QStringLiteral("the system keyring is not available");
        return QStringLiteral("the system keyring is not available (") + reply.detail + QStringLiteral(")");
    }
}

// What the person reads: what went wrong and what to do about it. The
// system's reason (a D-Bus error, say) stays in the log.
QString keyringFailureText(const QString& what, const KeyringReply& reply) {
    switch (reply.status) {
    case KeyringReply::Status::Denied:
    case KeyringReply::Status::TimedOut:
        return QStringLiteral("Could not %1 the key: %2.").arg(what, reason(reply));
    default:
        return QStringLiteral("Could not %1 the key. No keyring service is running: start your desktop's "
                              "keyring (for example GNOME Keyring or KWallet) and try again.")
            .arg(what);
    }
}

// The account names which key; the key itself is never logged.
void logFailure(const char* what, const QString& account, const KeyringReply& reply) {
    qCWarning(logStores).noquote() << QStringLiteral("Could not %1 the %2 key in the keyring: %3")
                                          .arg(QLatin1String(what), account, reason(reply));
}

} // namespace

KeychainStore::KeychainStore(std::shared_ptr<Keyring> keyring, QString service)
    : m_state(std::make_shared<State>(State{std::move(keyring), std::move(service), {}, {}})) {}

QCoro::Task<Result<void>> KeychainStore::set(QString key, QString account) {
    const std::shared_ptr<State> st = m_state;
    const quint64 change = ++st->changes[account];
    const KeyringReply reply = co_await st->keyring->write(st->service, account, key);
    if (!reply.ok()) {
        logFailure("save", account, reply);
        co_return Result<void>::failure(keyringFailureText(QStringLiteral("save"), reply));
    }
    if (st->changes[account] == change) st->cache[account] = key;
    co_return Result<void>{};
}

QCoro::Task<bool> KeychainStore::has(QString account) {
    const std::shared_ptr<State> st = m_state;
    if (st->cache.count(account)) co_return true;
    const KeyringReply reply = co_await st->keyring->read(st->service, account);
    if (!reply.ok() && reply.status != KeyringReply::Status::NotFound) logFailure("read", account, reply);
    co_return reply.ok();
}

QCoro::Task<std::optional<QString>> KeychainStore::get(QString account) {
    const std::shared_ptr<State> st = m_state;
    // A copy: the coroutine library moves a returned lvalue out, which would
    // leave an empty key in the cache for every later read.
    if (auto it = st->cache.find(account); it != st->cache.end()) co_return QString(it->second);
    const quint64 change = st->changes[account];
    const KeyringReply reply = co_await st->keyring->read(st->service, account);
    if (!reply.ok()) {
        if (reply.status != KeyringReply::Status::NotFound) logFailure("read", account, reply);
        co_return std::nullopt;
    }
    std::optional<QString> key = decodeUtf8Strict(reply.secret);
    if (key && st->changes[account] == change) st->cache[account] = *key;
    co_return key;
}

QCoro::Task<Result<void>> KeychainStore::remove(QString account) {
    const std::shared_ptr<State> st = m_state;
    ++st->changes[account];
    st->cache.erase(account);
    const KeyringReply reply = co_await st->keyring->remove(st->service, account);
    if (reply.ok() || reply.status == KeyringReply::Status::NotFound) co_return Result<void>{};
    logFailure("remove", account, reply);
    co_return Result<void>::failure(keyringFailureText(QStringLiteral("remove"), reply));
}

} // namespace vitrel
