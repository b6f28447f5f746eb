#include "platform/SecretServiceKeyring.h"

#include "common/SignalWait.h"

#include <QPointer>

#include <qt6keychain/keychain.h>

namespace vitrel {

namespace {

KeyringReply::Status statusOf(QKeychain::Error error) {
    switch (error) {
    case QKeychain::NoError:
        return KeyringReply::Status::Ok;
    case QKeychain::EntryNotFound:
        return KeyringReply::Status::NotFound;
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        return KeyringReply::Status::Denied;
    default:
        return KeyringReply::Status::Failed;
    }
}

KeyringReply replyOf(const QKeychain::Job& job) {
    KeyringReply reply;
    reply.status = statusOf(job.error());
    if (!reply.ok()) reply.detail = job.errorString();
    return reply;
}

// Runs the job, waiting at most `timeout`. The caller deletes a finished job.
// A job that has not finished is left to delete itself when it does: its
// backend still holds it and may call back into it. A job its backend
// destroyed has not finished either, and is not touched again.
QCoro::Task<bool> finish(QKeychain::Job* job, std::chrono::milliseconds timeout) {
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->start();
    const QPointer<QKeychain::Job> alive(job);
    const SignalWait::End end = co_await SignalWait(job, &QKeychain::Job::finished, timeout);
    if (end == SignalWait::End::signalled) co_return true;
    if (alive) QObject::connect(alive.data(), &QKeychain::Job::finished, alive.data(), &QObject::deleteLater);
    co_return false;
}

KeyringReply timedOut() {
    return {KeyringReply::Status::TimedOut, {}, {}};
}

} // namespace

SecretServiceKeyring::SecretServiceKeyring(std::chrono::milliseconds timeout) : m_timeout(timeout) {}

QCoro::Task<KeyringReply> SecretServiceKeyring::read(QString service, QString account) {
    const auto timeout = m_timeout;
    auto* job = new QKeychain::ReadPasswordJob(service);
    job->setKey(account);
    if (!co_await finish(job, timeout)) co_return timedOut();
    KeyringReply reply = replyOf(*job);
    if (reply.ok()) reply.secret = job->binaryData();
    job->deleteLater();
    co_return reply;
}

QCoro::Task<KeyringReply> SecretServiceKeyring::write(QString service, QString account, QString secret) {
    const auto timeout = m_timeout;
    // One write replaces the stored item in place; there is no delete first
    // that could lose the old key when the write then fails.
    auto* job = new QKeychain::WritePasswordJob(service);
    job->setKey(account);
    job->setTextData(secret);
    if (!co_await finish(job, timeout)) co_return timedOut();
    const KeyringReply reply = replyOf(*job);
    job->deleteLater();
    co_return reply;
}

QCoro::Task<KeyringReply> SecretServiceKeyring::remove(QString service, QString account) {
    const auto timeout = m_timeout;
    auto* job = new QKeychain::DeletePasswordJob(service);
    job->setKey(account);
    if (!co_await finish(job, timeout)) co_return timedOut();
    const KeyringReply reply = replyOf(*job);
    job->deleteLater();
    co_return reply;
}

} // namespace vitrel
