/*
 * Reads requests off local sockets, records them and answers them through one replaceable handler.
 * Bytes go from a socket's readyRead into a buffer of its own, through parseRequest once the
 * request is whole, then either to the held list or straight to answer. The handler runs only when
 * an answer is due, so a held request gets the handler set at its release. It all hangs on Qt
 * signals, so the server's thread must process events for a request to be seen.
 */
#include "support/FakeHttpServer.h"

#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QPointer>
#include <QTcpSocket>

#include <algorithm>
#include <memory>
#include <utility>

namespace vitrel::test {

QByteArray HttpRequest::header(const QByteArray& name) const {
    // Stored names are already lower case, so lowering `name` alone makes the match ignore case.
    // The first match wins.
    for (const auto& [n, v] : headers)
        if (n == name.toLower()) return v;
    return {};
}

qsizetype HttpRequest::headerCount(const QByteArray& name) const {
    qsizetype n = 0;
    for (const auto& h : headers)
        n += h.first == name.toLower() ? 1 : 0;
    return n;
}

QJsonObject HttpRequest::json() const {
    // A body that is not a JSON object, an empty one included, gives an empty object, not an
    // error.
    return QJsonDocument::fromJson(body).object();
}

FakeHttpServer::FakeHttpServer() {
    m_handler = [](const HttpRequest&) { return HttpResponse::json("{}"); };
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
    // Port 0 lets the system pick a free port, which base() reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
}

FakeHttpServer::~FakeHttpServer() = default;

void FakeHttpServer::respond(HttpResponse response) {
    m_handler = [response](const HttpRequest&) { return response; };
}

void FakeHttpServer::respondInTurn(QList<HttpResponse> responses) {
    // Shared because std::function copies its target: copies of the handler still advance one
    // queue. Given A and B, the calls yield A, B, B. The list must hold at least one response,
    // since first() needs one.
    auto queue = std::make_shared<QList<HttpResponse>>(std::move(responses));
    m_handler = [queue](const HttpRequest&) {
        return queue->size() > 1 ? queue->takeFirst() : queue->first();
    };
}

QUrl FakeHttpServer::base() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

QUrl FakeHttpServer::refusingBase() {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(test::refusingPort()));
}

namespace {

const char* reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// Parses a whole request once its header and body have arrived.
std::optional<HttpRequest> parseRequest(const QByteArray& data) {
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0) return std::nullopt;
    const QList<QByteArray> lines = data.left(end).split('\n');
    HttpRequest r;
    const QList<QByteArray> first = lines.first().trimmed().split(' ');
    if (first.size() >= 2) {
        r.method = first.at(0);
        r.target = first.at(1);
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            r.headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    }
    // Without a Content-Length this is 0, and the request is whole at its blank line. If `end` is
    // 40 and the length 5, the body starts at 44 and 49 bytes must have come.
    const qsizetype length = r.header("content-length").toLongLong();
    if (data.size() - (end + 4) < length) return std::nullopt;
    r.body = data.mid(end + 4, length);
    return r;
}

// Writes the body a chunk at a time, topping up as the client reads, and
// closes once it is all out or the client has gone.
void stream(QTcpSocket* socket, qint64 bytes, bool announceLength) {
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    if (announceLength) head += "Content-Length: " + QByteArray::number(bytes) + "\r\n";
    socket->write(head + "Connection: close\r\n\r\n");
    // Shared so that the direct call below and the copy held by the connection count down the same
    // number.
    auto left = std::make_shared<qint64>(bytes);
    const auto topUp = [socket, left] {
        static const QByteArray chunk(64 * 1024, 'x');
        // Stops once 256 KiB wait unsent, so a huge body never sits in memory whole. Of 300000
        // bytes the first call queues four chunks (262144), a later one the last 37856.
        while (*left > 0 && socket->bytesToWrite() < 4 * chunk.size()) {
            const qint64 n = std::min<qint64>(*left, chunk.size());
            socket->write(chunk.constData(), n);
            *left -= n;
        }
        if (*left == 0) socket->disconnectFromHost();
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, topUp);
    topUp();
}

} // namespace

void FakeHttpServer::accept() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            // TCP may split a request anywhere, so the bytes gather until they parse.
            buffer->append(socket->readAll());
            const std::optional<HttpRequest> request = parseRequest(*buffer);
            if (!request) return;
            buffer->clear();
            // Recorded before the hold is checked, so requests() lists held requests too.
            m_requests << *request;
            if (m_holding && (m_holdTarget.isEmpty() || request->target == m_holdTarget)) {
                m_held.append({socket, *request});
                return;
            }
            answer(socket, *request);
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void FakeHttpServer::release() {
    m_holding = false;
    // The QPointer turns null when a client's socket is deleted during the hold, and that request
    // is then skipped.
    const QList<std::pair<QPointer<QTcpSocket>, HttpRequest>> held = std::exchange(m_held, {});
    for (const auto& [socket, request] : held)
        if (socket && socket->state() == QAbstractSocket::ConnectedState) answer(socket, request);
}

void FakeHttpServer::answer(QTcpSocket* socket, const HttpRequest& request) {
    const HttpResponse response = m_handler(request);
    // The socket stays open, so the client sees neither an answer nor a close.
    if (response.silent) return;
    if (response.streamed) {
        stream(socket, *response.streamed, response.announceLength);
        return;
    }
    if (response.raw) {
        socket->write(*response.raw);
    } else {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) +
                          "\r\nContent-Type: " + response.contentType +
                          "\r\nContent-Length: " + QByteArray::number(response.body.size()) +
                          "\r\nConnection: close\r\n\r\n";
        socket->write(head + response.body);
    }
    // Qt sends what is still queued before it closes, so the answer is not cut off.
    socket->disconnectFromHost();
}

} // namespace vitrel::test
