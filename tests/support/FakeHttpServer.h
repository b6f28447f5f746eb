#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

namespace vitrel::test {

// A request as the fake server read it; header names lower-cased.
struct HttpRequest {
    QByteArray method;
    QByteArray target;
    // In the order sent, names lower-cased.
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The value of a header sent once; empty when it was not sent.
    QByteArray header(const QByteArray& name) const;
    qsizetype headerCount(const QByteArray& name) const;
    QJsonObject json() const;
};

// What the fake server does with a request.
struct HttpResponse {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    // Never answer: the client must give up by its time-out.
    bool silent = false;
    // Bytes written as they are instead of an HTTP response.
    std::optional<QByteArray> raw;
    // A 200 whose body of this many bytes is written as the client reads it,
    // with its length announced or not (then it ends only with the connection).
    std::optional<qint64> streamed;
    bool announceLength = false;

    static HttpResponse json(const QByteArray& body, int status = 200) { return HttpResponse{status, body}; }
    static HttpResponse stream(qint64 bytes, bool announceLength) {
        HttpResponse r;
        r.streamed = bytes;
        r.announceLength = announceLength;
        return r;
    }
    static HttpResponse hang() {
        HttpResponse r;
        r.silent = true;
        return r;
    }
};

// Just enough HTTP/1.1 on 127.0.0.1 and a free port for one test: each
// connection carries one request and is closed after the answer.
class FakeHttpServer : public QObject {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    FakeHttpServer();
    ~FakeHttpServer() override;

    // Answers every request with the same response.
    void respond(HttpResponse response);
    // Answers with the responses in turn (the last one repeats).
    void respondInTurn(QList<HttpResponse> responses);
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // From now on, requests to `target` (any, when empty) are read and kept
    // unanswered, as a model slow to reply keeps them, until release()
    // answers them in the order they came, with what the handler gives then;
    // later requests are answered at once.
    void hold(QByteArray target = {}) {
        m_holding = true;
        m_holdTarget = std::move(target);
    }
    void release();
    // How many requests wait for release().
    qsizetype held() const { return m_held.size(); }

    QUrl base() const;
    quint16 port() const { return m_server.serverPort(); }
    const QList<HttpRequest>& requests() const { return m_requests; }

    // A base address on which nothing listens.
    static QUrl refusingBase();

private:
    void accept();
    void answer(QTcpSocket* socket, const HttpRequest& request);

    QTcpServer m_server;
    Handler m_handler;
    QList<HttpRequest> m_requests;
    bool m_holding = false;
    QByteArray m_holdTarget;
    QList<std::pair<QPointer<QTcpSocket>, HttpRequest>> m_held;
};

} // namespace vitrel::test
