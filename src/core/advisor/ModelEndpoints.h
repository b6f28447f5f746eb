#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace vitrel {

class Settings;

// Where a cloud provider's API lives and how long a call may wait.
struct ProviderEndpoint {
    QUrl base;
    double timeoutSeconds = 60;
};

// The local Ollama server: the chat call may run long; the model list and the
// context-length lookup wait as long as any short call.
struct OllamaEndpoint {
    QUrl base{QStringLiteral("http://127.0.0.1:11434")};
    double chatTimeoutSeconds = 180;
    double showTimeoutSeconds = 60;
    double tagsTimeoutSeconds = 60;
};

// The addresses of every model API. The cloud addresses default to the
// providers' published HTTPS hosts and can be changed in the settings (tests
// point them at a local server).
struct ModelEndpoints {
    ProviderEndpoint anthropic{QUrl(QStringLiteral("https://api.anthropic.com")), 180};
    ProviderEndpoint openai{QUrl(QStringLiteral("https://api.openai.com")), 60};
    ProviderEndpoint gemini{QUrl(QStringLiteral("https://generativelanguage.googleapis.com")), 60};
    OllamaEndpoint ollama;

    static inline const QString kAnthropicBaseKey = QStringLiteral("advisor.anthropicBaseURL");
    static inline const QString kOpenAIBaseKey = QStringLiteral("advisor.openaiBaseURL");
    static inline const QString kGeminiBaseKey = QStringLiteral("advisor.geminiBaseURL");
    static inline const QString kOllamaBaseKey = QStringLiteral("advisor.ollamaBaseURL");

    // The defaults, with every base address found in the settings in its place.
    static ModelEndpoints fromSettings(const Settings& settings);
};

// The URL of an API path under a base address, or absent when none can be
// formed. Model calls carry health data and keys: plain HTTP is accepted only
// to this machine, and `loopbackOnly` keeps a local server local.
std::optional<QUrl> endpointUrl(const QUrl& base, const QString& path, bool loopbackOnly = false);

} // namespace vitrel
