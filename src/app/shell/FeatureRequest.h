#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>

namespace vitrel {

class Settings;

// An anonymous note to the maker: its text and a tag naming this app, nothing
// else (no account, no name, no device, no health data).
namespace FeatureRequest {

inline constexpr qsizetype kMaxCharacters = 5000;
// The setting that points notes at another endpoint (a test server); the
// maker's endpoint when it is missing or not an http(s) address.
inline constexpr char kEndpointSetting[] = "feedback.address";
inline constexpr std::chrono::milliseconds kTimeout{15000};

QUrl defaultEndpoint();
QUrl endpoint(const Settings& settings);

// The note as it is sent: trimmed of white space and line breaks.
QString trimmedNote(const QString& note);
// Whether the trimmed note counts more user-perceived characters than allowed.
bool isTooLong(const QString& note);
// {"app":"vitrel-macos","body":<the trimmed note>}
QByteArray body(const QString& note);

// Posts the note. Fails without a request for an empty note or one over the
// limit; fails on any transport error (the time-out included) and on a status
// outside 200...299.
QCoro::Task<Result<void>> submit(QString note, QUrl endpoint, std::chrono::milliseconds timeout = kTimeout);

} // namespace FeatureRequest

} // namespace vitrel
