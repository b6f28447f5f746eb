#pragma once

#include "advisor/AdvisorError.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

class QNetworkAccessManager;

namespace vitrel::Http {

using Headers = QList<std::pair<QByteArray, QByteArray>>;

// The manager of calls that wait at most 60 seconds, made once on first use.
QNetworkAccessManager& sharedManager();

// The manager of the long calls (a cloud model writing a report, a local model
// on a slow machine), made once on first use: every call on it ends after 180
// seconds at the latest.
namespace LongWait {
inline constexpr double kSeconds = 180;
QNetworkAccessManager& manager();
} // namespace LongWait

// A time-out of at most 60 seconds runs on the shared manager, a longer one on
// the long-wait manager.
QNetworkAccessManager& managerFor(double timeoutSeconds);

// The largest reply body any call takes in: the body, asked for uncompressed,
// is counted as it arrives and a bigger one is cut off while it downloads and
// the call fails, so a broken or hostile server cannot fill memory.
inline constexpr qint64 kMaxReplyBytes = qint64(16) << 20;
// What a reply holds that has not been read out of it yet, at most.
inline constexpr qint64 kReplyBufferBytes = qint64(256) << 10;

// What came back from one HTTP exchange: a transport failure, or a status and
// the body. A reply without a status is no HTTP response.
struct Outcome {
    std::optional<AdvisorError> transportError;
    std::optional<int> status;
    QByteArray body;
};

struct Call {
    QByteArray verb; // "GET" or "POST"
    QUrl url;
    Headers headers;
    QByteArray body;
    // Seconds without progress before the call gives up, and the longest the
    // whole call may take however steadily its reply trickles in.
    double timeoutSeconds = 60;
};

// Sends one request on the manager its time-out picks and waits for the whole
// reply. A time-out always reads "The request timed out." whatever the
// network layer reports. Redirects are followed only within the same origin,
// so an API key never travels to another host.
QCoro::Task<Outcome> exchange(Call call);

// One POST of a JSON body to a model API. Transport failures come back as they
// are; a status outside 200...299 is "The provider refused the request (<status>). "
// with the first 280 bytes of the body (nothing when that cut is no valid UTF-8);
// a reply without a status is "The provider did not answer.". A 2xx body comes
// back whatever it holds, an empty one included. The request's key (the value of
// an x-api-key, x-goog-api-key or authorization header, a bearer token alone too)
// never appears in the error text: each occurrence reads "…".
QCoro::Task<AdvisorResult<QByteArray>> post(QUrl url, QByteArray data, Headers headers,
                                            double timeoutSeconds);

// What `post` makes of an exchange's outcome; `secrets` are blanked out of the
// quoted body before it is cut.
AdvisorResult<QByteArray> postResult(Outcome outcome, const QList<QByteArray>& secrets = {});

// The secrets a request's headers carry, longest first.
QList<QByteArray> secretsOf(const Headers& headers);

} // namespace vitrel::Http
