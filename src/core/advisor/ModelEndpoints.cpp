/*
 * Reads the base addresses of the model APIs from the settings and turns a base plus an API path
 * into a request URL. Stored addresses are not checked when read: one that does not parse replaces
 * the default with an invalid URL, which `endpointUrl` then refuses.
 */
#include "advisor/ModelEndpoints.h"

#include "common/Settings.h"

#include <QHostAddress>

namespace vitrel {

namespace {

QUrl baseFrom(const Settings& settings, const QString& key, const QUrl& fallback) {
    if (!settings.contains(key)) return fallback;
    return QUrl(settings.string(key), QUrl::StrictMode);
}

bool isLoopback(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

ModelEndpoints ModelEndpoints::fromSettings(const Settings& settings) {
    ModelEndpoints e;
    e.anthropic.base = baseFrom(settings, kAnthropicBaseKey, e.anthropic.base);
    e.openai.base = baseFrom(settings, kOpenAIBaseKey, e.openai.base);
    e.gemini.base = baseFrom(settings, kGeminiBaseKey, e.gemini.base);
    e.ollama.base = baseFrom(settings, kOllamaBaseKey, e.ollama.base);
    return e;
}

std::optional<QUrl> endpointUrl(const QUrl& base, const QString& path, bool loopbackOnly) {
    if (!base.isValid() || base.host().isEmpty() || base.hasQuery() || base.hasFragment())
        return std::nullopt;
    const QString scheme = base.scheme();
    const bool local = isLoopback(base.host());
    if (scheme != QLatin1String("https") && !(scheme == QLatin1String("http") && local)) return std::nullopt;
    if (loopbackOnly && !local) return std::nullopt;
    // A base may carry its own path: "/v1/" joined with "/api/chat" gives "/v1/api/chat", the
    // trailing slash being stripped so that it is not doubled.
    const QUrl url(base.adjusted(QUrl::StripTrailingSlash).toString() + path, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return url;
}

} // namespace vitrel
