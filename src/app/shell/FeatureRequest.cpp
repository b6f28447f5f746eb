/*
 * Turns a typed note into one JSON POST and reduces the outcome to success or a message. The
 * length check and the body both go through trimmedNote, so what is counted is what is sent. The
 * address is chosen apart from sending: endpoint() reads it from the settings, and submit() posts
 * to whatever it is given.
 */
#include "app/shell/FeatureRequest.h"

#include "advisor/HttpPost.h"
#include "app/shell/Browser.h"
#include "common/Settings.h"
#include "common/Text.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vitrel::FeatureRequest {

QUrl defaultEndpoint() {
    return QUrl(QStringLiteral("https://feedback.vitrel.app/feature-request"));
}

QUrl endpoint(const Settings& settings) {
    const QUrl chosen(settings.string(QString::fromLatin1(kEndpointSetting)).trimmed());
    return isWebAddress(chosen) ? chosen : defaultEndpoint();
}

QString trimmedNote(const QString& note) {
    return note.trimmed();
}

bool isTooLong(const QString& note) {
    // A character takes at least one UTF-16 unit, so a size within the limit settles it. 3,000
    // emoji of two units each make 6,000 units, yet count as 3,000 and pass.
    const QString t = trimmedNote(note);
    // Most notes are far under the limit in UTF-16 units already; count
    // clusters only when it could matter.
    return t.size() > kMaxCharacters && graphemeCount(t) > kMaxCharacters;
}

QByteArray body(const QString& note) {
    const QJsonObject o{{QStringLiteral("app"), QStringLiteral("vitrel-macos")},
                        {QStringLiteral("body"), trimmedNote(note)}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The arguments are taken by value because the coroutine may outlive the caller's own copies while
// it waits.
QCoro::Task<Result<void>> submit(QString note, QUrl endpoint, std::chrono::milliseconds timeout) {
    const QString trimmed = trimmedNote(note);
    if (trimmed.isEmpty() || isTooLong(trimmed))
        co_return Result<void>::failure(QStringLiteral("The note is empty or longer than 5,000 characters."));
    Http::Call call;
    call.verb = "POST";
    call.url = endpoint;
    call.headers = {{"Content-Type", "application/json"}, {"User-Agent", "Vitrel-Mac"}};
    call.body = body(trimmed);
    call.timeoutSeconds = double(timeout.count()) / 1000.0;
    const Http::Outcome out = co_await Http::exchange(std::move(call));
    if (out.transportError) co_return Result<void>::failure(out.transportError->description());
    // A reply without a status fails too, and is ruled out before the value is read.
    if (!out.status || *out.status < 200 || *out.status > 299)
        co_return Result<void>::failure(QStringLiteral("The server did not accept the note."));
    co_return Result<void>();
}

} // namespace vitrel::FeatureRequest
