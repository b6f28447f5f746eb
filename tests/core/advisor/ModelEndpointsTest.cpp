/*
 * Checks where requests to the model services go. ModelEndpoints::fromSettings reads a base
 * address per service from the settings and falls back to a default when none is stored.
 * endpointUrl then joins a base with a path and returns nothing when the base breaks its rules.
 * The settings live in memory, so each test starts from an empty store.
 */
#include "advisor/ModelEndpoints.h"

#include "common/Settings.h"

#include <gtest/gtest.h>

namespace vitrel {
namespace {

TEST(ModelEndpoints, DefaultsAreThePublishedHostsAndTheLocalOllama) {
    const std::unique_ptr<Settings> settings = Settings::inMemory();
    const ModelEndpoints e = ModelEndpoints::fromSettings(*settings);
    EXPECT_EQ(e.anthropic.base, QUrl(QStringLiteral("https://api.anthropic.com")));
    EXPECT_EQ(e.anthropic.timeoutSeconds, 180);
    EXPECT_EQ(e.openai.base, QUrl(QStringLiteral("https://api.openai.com")));
    EXPECT_EQ(e.openai.timeoutSeconds, 60);
    EXPECT_EQ(e.gemini.base, QUrl(QStringLiteral("https://generativelanguage.googleapis.com")));
    EXPECT_EQ(e.gemini.timeoutSeconds, 60);
    EXPECT_EQ(e.ollama.base, QUrl(QStringLiteral("http://127.0.0.1:11434")));
    // Ollama has two limits, as a chat reply may take far longer than a model lookup.
    EXPECT_EQ(e.ollama.chatTimeoutSeconds, 180);
    EXPECT_EQ(e.ollama.showTimeoutSeconds, 60);
}

TEST(ModelEndpoints, BaseAddressesComeFromTheSettings) {
    const std::unique_ptr<Settings> settings = Settings::inMemory();
    settings->setString(ModelEndpoints::kAnthropicBaseKey, QStringLiteral("http://127.0.0.1:8001"));
    settings->setString(ModelEndpoints::kOpenAIBaseKey,
                        QStringLiteral("https://gateway.example.org/openai/"));
    settings->setString(ModelEndpoints::kGeminiBaseKey, QStringLiteral("http://127.0.0.1:8003"));
    settings->setString(ModelEndpoints::kOllamaBaseKey, QStringLiteral("http://localhost:11500"));
    const ModelEndpoints e = ModelEndpoints::fromSettings(*settings);
    EXPECT_EQ(endpointUrl(e.anthropic.base, QStringLiteral("/v1/messages")),
              QUrl(QStringLiteral("http://127.0.0.1:8001/v1/messages")));
    // This base has a path and a trailing slash. The path must survive and the join must leave a
    // single slash, not two.
    EXPECT_EQ(endpointUrl(e.openai.base, QStringLiteral("/v1/responses")),
              QUrl(QStringLiteral("https://gateway.example.org/openai/v1/responses")));
    EXPECT_EQ(e.gemini.base.port(), 8003);
    // The last argument demands a loopback host, which localhost satisfies.
    EXPECT_EQ(endpointUrl(e.ollama.base, QStringLiteral("/api/chat"), true),
              QUrl(QStringLiteral("http://localhost:11500/api/chat")));
}

TEST(ModelEndpoints, PlainHttpOnlyToThisMachine) {
    struct Case {
        const char* base;
        bool loopbackOnly;
        bool formed;
    };
    // Plain HTTP passes only for loopback hosts, whatever their letter case, and a private network
    // host is not one. With loopbackOnly set, HTTPS to a remote host fails as well. Another
    // scheme, a query string or an empty base is refused in any case.
    const std::vector<Case> cases{
        {"https://api.anthropic.com", false, true},
        {"http://127.0.0.1:9", false, true},
        {"http://[::1]:9", false, true},
        {"http://LOCALHOST:9", true, true},
        {"http://api.anthropic.com", false, false},
        {"http://10.0.0.2:11434", true, false},
        {"https://ollama.example.org", true, false},
        {"ftp://127.0.0.1", false, false},
        {"https://api.openai.com/?key=1", false, false},
        {"", false, false},
    };
    // Only whether an address is formed is checked here; the test above covers how it looks.
    for (const Case& c : cases)
        EXPECT_EQ(
            endpointUrl(QUrl(QString::fromUtf8(c.base)), QStringLiteral("/v1/x"), c.loopbackOnly).has_value(),
            c.formed)
            << c.base;
}

} // namespace
} // namespace vitrel
