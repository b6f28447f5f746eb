/*
 * Finds the feed address, reads the version text behind it and compares that with the running
 * build. `latestURL` chooses the address, which a caller hands to `fetch`; the answer is a version
 * to offer or nothing, so a failed check and an up-to-date app look the same to the caller.
 */
#include "app/shell/UpdateCheck.h"

#include "advisor/HttpPost.h"
#include "app/shell/Browser.h"
#include "common/AppVersion.h"
#include "common/Settings.h"
#include "common/Text.h"
#include "artifacts/ArtifactPage.h"
#include "stores/ReleaseVersion.h"

namespace vitrel::UpdateCheck {

QUrl defaultLatestURL() {
    return QUrl(ArtifactPage::siteAddress + QStringLiteral("/mac/binaries/latest.t"));
}

QUrl latestURL(const Settings& settings) {
    const QUrl chosen(settings.string(QString::fromLatin1(kFeedSetting)).trimmed());
    return isWebAddress(chosen) ? chosen : defaultLatestURL();
}

QUrl pageURL() {
    return QUrl(ArtifactPage::siteAddress + QStringLiteral("/mac/"));
}

// The address is taken by value because a coroutine outlives the call that started it: a reference
// could dangle after the first suspension.
QCoro::Task<std::optional<QString>> fetch(QUrl latest, std::chrono::milliseconds timeout) {
    Http::Call call;
    call.verb = "GET";
    call.url = latest;
    // The shared manager keeps no cache, so every check reads the feed afresh.
    call.headers = {{"User-Agent", "Vitrel-Mac"}};
    call.timeoutSeconds = double(timeout.count()) / 1000.0;
    const Http::Outcome out = co_await Http::exchange(std::move(call));
    if (out.transportError || !out.status || *out.status < 200 || *out.status > 299) co_return std::nullopt;
    const std::optional<QString> text = decodeUtf8Strict(out.body);
    if (!text) co_return std::nullopt;
    co_return ReleaseVersion::offered(AppVersion::current(), text);
}

} // namespace vitrel::UpdateCheck
