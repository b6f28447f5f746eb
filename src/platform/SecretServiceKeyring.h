#pragma once

#include "stores/Keyring.h"

#include <chrono>

namespace vitrel {

// The desktop keyring through QtKeychain: the Secret Service (gnome-keyring,
// KeePassXC ...) or KWallet, whichever the desktop runs. Secrets never go to a
// plain file: with no keyring reachable every call fails.
class SecretServiceKeyring final : public Keyring {
public:
    // A keyring may prompt the person to unlock it, so the wait is generous;
    // a call still finishes (TimedOut) when nothing ever answers.
    explicit SecretServiceKeyring(std::chrono::milliseconds timeout = std::chrono::seconds(120));

    QCoro::Task<KeyringReply> read(QString service, QString account) override;
    QCoro::Task<KeyringReply> write(QString service, QString account, QString secret) override;
    QCoro::Task<KeyringReply> remove(QString service, QString account) override;

private:
    std::chrono::milliseconds m_timeout;
};

} // namespace vitrel
