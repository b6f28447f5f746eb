#pragma once

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

namespace vitrel {

class Settings;

// Learns whether the maker's site offers a newer version: one GET of a small
// text file holding the latest version number. Downloads nothing else.
namespace UpdateCheck {

// The setting that points the check at another feed (a test server); the
// maker's feed when it is missing or not an http(s) address.
inline constexpr char kFeedSetting[] = "update.feedAddress";
inline constexpr std::chrono::milliseconds kTimeout{8000};

QUrl defaultLatestURL();
// The feed address to ask.
QUrl latestURL(const Settings& settings);
// The download page, opened in the browser.
QUrl pageURL();

// The offered version, trimmed, when the feed answers 2xx with a UTF-8 version
// text newer than this build; nothing for every other outcome (no network,
// the time-out, another status, a body that is no version). Never fails.
QCoro::Task<std::optional<QString>> fetch(QUrl latest, std::chrono::milliseconds timeout = kTimeout);

} // namespace UpdateCheck

} // namespace vitrel
