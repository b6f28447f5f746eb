#include "advisor/HttpPost.h"

#include "common/Text.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>

#include <cmath>
#include <memory>

namespace vitrel::Http {

namespace {

QNetworkAccessManager* makeManager() {
    Q_ASSERT(QCoreApplication::instance());
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    auto* manager = new QNetworkAccessManager(QCoreApplication::instance());
    manager->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    return manager;
}

int milliseconds(double seconds) {
    const double ms = std::ceil(seconds * 1000.0);
    if (!(ms >= 1)) return 1;
    return ms > 2.0e9 ? 2000000000 : int(ms);
}

// Abandoning a call (its task destroyed while waiting) aborts the reply without
// resuming the abandoned waiter.
struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const {
        if (!reply) return;
        reply->disconnect();
        if (reply->isRunning()) reply->abort();
        reply->deleteLater();
    }
};

bool isNetworkLayer(QNetworkReply::NetworkError e) {
    return e > QNetworkReply::NoError && e < 100;
}
bool isProxyLayer(QNetworkReply::NetworkError e) {
    return e >= 100 && e < 200;
}

AdvisorError transportError(QNetworkReply::NetworkError e, const QString& detail, bool timedOut) {
    QString text;
    if (timedOut || e == QNetworkReply::TimeoutError || e == QNetworkReply::OperationCanceledError) {
        text = QStringLiteral("The request timed out.");
    } else {
        switch (e) {
        case QNetworkReply::ConnectionRefusedError:
            text = QStringLiteral("Could not connect to the server.");
            break;
        case QNetworkReply::HostNotFoundError:
            text = QStringLiteral("A server with the specified hostname could not be found.");
            break;
        case QNetworkReply::RemoteHostClosedError:
            text = QStringLiteral("The network connection was lost.");
            break;
        case QNetworkReply::SslHandshakeFailedError:
            text = QStringLiteral(
                "An SSL error has occurred and a secure connection to the server cannot be made.");
            break;
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
            text = QStringLiteral("The network connection appears to be offline.");
            break;
        case QNetworkReply::TooManyRedirectsError:
            text = QStringLiteral("Too many HTTP redirects.");
            break;
        case QNetworkReply::InsecureRedirectError:
            text = QStringLiteral("The server redirected the request to another address.");
            break;
        default:
            text = QStringLiteral("The server could not be reached.");
            break;
        }
    }
    return AdvisorError::platform(text, detail);
}

} // namespace

QNetworkAccessManager& sharedManager() {
    static QNetworkAccessManager* manager = makeManager();
    return *manager;
}

QNetworkAccessManager& LongWait::manager() {
    static QNetworkAccessManager* manager = [] {
        QNetworkAccessManager* m = makeManager();
        m->setTransferTimeout(milliseconds(kSeconds));
        return m;
    }();
    return *manager;
}

QNetworkAccessManager& managerFor(double timeoutSeconds) {
    return timeoutSeconds <= 60 ? sharedManager() : LongWait::manager();
}

QCoro::Task<Outcome> exchange(Call call) {
    QNetworkAccessManager& manager = managerFor(call.timeoutSeconds);
    const bool longWait = &manager == &LongWait::manager();

    QNetworkRequest request(call.url);
    request.setTransferTimeout(milliseconds(call.timeoutSeconds));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    for (const auto& [name, value] : call.headers)
        request.setRawHeader(name, value);

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(call.verb == "POST" ? manager.post(request, call.body)
                                                                           : manager.get(request));

    // The long-wait manager also caps the whole call, however steadily the
    // bytes trickle in.
    bool capped = false;
    QTimer cap;
    if (longWait) {
        cap.setSingleShot(true);
        QObject::connect(&cap, &QTimer::timeout, reply.get(), [&capped, r = reply.get()] {
            capped = true;
            r->abort();
        });
        cap.start(milliseconds(LongWait::kSeconds));
    }

    co_await reply.get();
    cap.stop();

    Outcome out;
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (capped || isNetworkLayer(error) || (isProxyLayer(error) && !status.isValid())) {
        out.transportError = transportError(error, reply->errorString(), capped);
        co_return out;
    }
    if (status.isValid()) {
        out.status = status.toInt();
        out.body = reply->readAll();
        co_return out;
    }
    if (error != QNetworkReply::NoError)
        out.transportError = transportError(error, reply->errorString(), false);
    co_return out;
}

AdvisorResult<QByteArray> postResult(Outcome out) {
    if (out.transportError) return *out.transportError;
    if (!out.status) return AdvisorError(QStringLiteral("The provider did not answer."));
    if (*out.status < 200 || *out.status > 299)
        return AdvisorError(QStringLiteral("The provider refused the request (") +
                            QString::number(*out.status) + QStringLiteral("). ") +
                            decodeUtf8Strict(out.body.left(280)).value_or(QString()));
    return std::move(out.body);
}

QCoro::Task<AdvisorResult<QByteArray>> post(QUrl url, QByteArray data, Headers headers,
                                            double timeoutSeconds) {
    Call call;
    call.verb = QByteArrayLiteral("POST");
    call.url = std::move(url);
    call.headers = std::move(headers);
    call.body = std::move(data);
    call.timeoutSeconds = timeoutSeconds;
    co_return postResult(co_await exchange(std::move(call)));
}

} // namespace vitrel::Http
