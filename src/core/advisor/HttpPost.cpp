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

#include <algorithm>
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
// resuming the abandoned waiter. Only the signals the call and its waiter
// listen to are cut: the reply tells its network thread to abort through a
// signal of its own, sent after `finished`, and a reply cut off from that
// thread while its call ends (at the cap, say) would leave the connection
// open, still taking in what the server sends.
struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const {
        if (!reply) return;
        QObject::disconnect(reply, &QNetworkReply::finished, nullptr, nullptr);
        QObject::disconnect(reply, &QNetworkReply::errorOccurred, nullptr, nullptr);
        QObject::disconnect(reply, &QNetworkReply::metaDataChanged, nullptr, nullptr);
        QObject::disconnect(reply, &QNetworkReply::requestSent, nullptr, nullptr);
        QObject::disconnect(reply, &QNetworkReply::downloadProgress, nullptr, nullptr);
        QObject::disconnect(reply, &QIODevice::readyRead, nullptr, nullptr);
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
    // Replies come as sent, never compressed: Qt decodes a compressed body
    // ahead of what the reader takes, past any bound, so a server could push
    // without end. A model's reply is small text; one sent compressed anyway
    // is bytes like any other, counted against the cap, and reads as no reply.
    request.setRawHeader("Accept-Encoding", "identity");
    // HTTP/1.1 only: Qt's HTTP/2 takes in a stream's data as fast as it comes,
    // whatever has been read of it, and only HTTP/1.1 waits for the reader.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    for (const auto& [name, value] : call.headers)
        request.setRawHeader(name, value);

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(call.verb == "POST" ? manager.post(request, call.body)
                                                                           : manager.get(request));
    // Qt's network thread hands on no more than this until it is read: a fast
    // server's bytes wait in the network, not in memory, while the body below
    // is counted. A request with a body starts on that thread only a turn of
    // the event loop after post() returns, and a size set before it has
    // started never reaches it: that thread then reads a POST's reply as fast
    // as it comes and holds it all. So the size is given again once the
    // request is under way (the queued call runs after Qt's own queued start),
    // when it has gone out and when the reply's head has come.
    reply->setReadBufferSize(kReplyBufferBytes);
    const auto limitReading = [r = reply.get()] { r->setReadBufferSize(kReplyBufferBytes); };
    QMetaObject::invokeMethod(reply.get(), limitReading, Qt::QueuedConnection);
    QObject::connect(reply.get(), &QNetworkReply::requestSent, reply.get(), limitReading);
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), limitReading);

    // Every call ends by its time-out at the latest, however steadily the
    // bytes trickle in; the long-wait manager's calls by its own limit.
    bool capped = false;
    QTimer cap;
    cap.setSingleShot(true);
    QObject::connect(&cap, &QTimer::timeout, reply.get(), [&capped, r = reply.get()] {
        capped = true;
        r->abort();
    });
    cap.start(
        milliseconds(longWait ? std::min(call.timeoutSeconds, LongWait::kSeconds) : call.timeoutSeconds));

    // The body is taken out of the reply as it arrives, and the call is cut
    // off once it outgrows the cap, however it is announced or sent.
    QByteArray body;
    bool oversized = false;
    const auto cutOff = [&oversized, &body, r = reply.get()] {
        oversized = true;
        body = QByteArray();
        r->abort();
    };
    const auto take = [&oversized, &body, cutOff, r = reply.get()] {
        if (oversized) return;
        while (r->bytesAvailable() > 0) {
            const QByteArray piece = r->read(std::min(r->bytesAvailable(), kMaxReplyBytes + 1 - body.size()));
            if (piece.isEmpty()) return;
            // Grown by hand, so the body never takes more than a byte past the cap.
            if (body.size() + piece.size() > body.capacity())
                body.reserve(
                    std::min(kMaxReplyBytes + 1, std::max(body.size() * 2, body.size() + piece.size())));
            body += piece;
            if (body.size() > kMaxReplyBytes) return cutOff();
        }
    };
    QObject::connect(reply.get(), &QIODevice::readyRead, reply.get(), take);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [&oversized, cutOff](qint64, qint64 total) {
                         if (!oversized && total > kMaxReplyBytes) cutOff();
                     });

    co_await reply.get();
    cap.stop();
    take();

    Outcome out;
    if (oversized) {
        out.transportError =
            AdvisorError::platform(QStringLiteral("The reply was too large (over 16 MB)."),
                                   QStringLiteral("reply body over %1 bytes").arg(kMaxReplyBytes));
        co_return out;
    }
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (capped || isNetworkLayer(error) || (isProxyLayer(error) && !status.isValid())) {
        out.transportError = transportError(error, reply->errorString(), capped);
        co_return out;
    }
    if (status.isValid()) {
        out.status = status.toInt();
        out.body = std::move(body);
        co_return out;
    }
    if (error != QNetworkReply::NoError)
        out.transportError = transportError(error, reply->errorString(), false);
    co_return out;
}

QList<QByteArray> secretsOf(const Headers& headers) {
    static const QByteArray kBearer = QByteArrayLiteral("bearer ");
    QList<QByteArray> secrets;
    for (const auto& [name, value] : headers) {
        const QByteArray lower = name.toLower();
        if (lower != "x-api-key" && lower != "x-goog-api-key" && lower != "authorization") continue;
        const QByteArray whole = value.trimmed();
        if (!whole.isEmpty()) secrets.append(whole);
        if (whole.toLower().startsWith(kBearer)) {
            const QByteArray token = whole.mid(kBearer.size()).trimmed();
            if (!token.isEmpty()) secrets.append(token);
        }
    }
    std::sort(secrets.begin(), secrets.end(),
              [](const QByteArray& a, const QByteArray& b) { return a.size() > b.size(); });
    return secrets;
}

AdvisorResult<QByteArray> postResult(Outcome out, const QList<QByteArray>& secrets) {
    if (out.transportError) return *out.transportError;
    if (!out.status) return AdvisorError(QStringLiteral("The provider did not answer."));
    if (*out.status < 200 || *out.status > 299) {
        // A server echoing the request would otherwise put the key on screen and
        // into saved chats; blank it before the cut so no part of it survives.
        // The quote is the reply's first 280 bytes, as sent; a cut inside a
        // character is not valid text and quotes nothing.
        QByteArray quoted = std::move(out.body);
        for (const QByteArray& secret : secrets)
            quoted.replace(secret, "\xE2\x80\xA6");
        return AdvisorError(QStringLiteral("The provider refused the request (") +
                            QString::number(*out.status) + QStringLiteral("). ") +
                            decodeUtf8Strict(quoted.left(280)).value_or(QString()));
    }
    return std::move(out.body);
}

QCoro::Task<AdvisorResult<QByteArray>> post(QUrl url, QByteArray data, Headers headers,
                                            double timeoutSeconds) {
    Call call;
    call.verb = QByteArrayLiteral("POST");
    call.url = std::move(url);
    const QList<QByteArray> secrets = secretsOf(headers);
    call.headers = std::move(headers);
    call.body = std::move(data);
    call.timeoutSeconds = timeoutSeconds;
    co_return postResult(co_await exchange(std::move(call)), secrets);
}

} // namespace vitrel::Http
