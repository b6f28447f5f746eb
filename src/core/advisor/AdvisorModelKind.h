#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vitrel {

// How much health data a question sends: full day lines only for the newest
// three days (the on-device model), or a line for every selected day.
enum class ContextPack { Compact, Window };

// A model's context window as the prompt budgets see it.
struct ModelWindow {
    qint64 contextTokens = 0;
    double charsPerToken = 0;

    // The window of an Ollama model, from the context length its server reports:
    // clamped to 2048...4096 tokens at 2.2 characters per token.
    static ModelWindow ollama(qint64 catalogLength);

    bool operator==(const ModelWindow&) const = default;
};

// The model the person chose: the on-device model, a model on the local Ollama
// server, or one of three cloud APIs.
class AdvisorModelKind {
public:
    // In their declared order; the position feeds the hash.
    enum class Case { Apple, Ollama, Anthropic, OpenAI, Gemini };

    static AdvisorModelKind apple() { return AdvisorModelKind(Case::Apple); }
    static AdvisorModelKind anthropic() { return AdvisorModelKind(Case::Anthropic); }
    static AdvisorModelKind openai() { return AdvisorModelKind(Case::OpenAI); }
    static AdvisorModelKind gemini() { return AdvisorModelKind(Case::Gemini); }
    static AdvisorModelKind ollama(QString name);

    // "apple", "anthropic", "openai", "gemini" exactly, or "ollama:" and a model
    // name (which may itself hold colons); anything else is no kind.
    static std::optional<AdvisorModelKind> fromStorageID(const QString& id);

    Case kind() const { return m_case; }
    bool isCloud() const;
    // The Ollama model's name; empty for every other kind.
    const QString& ollamaName() const { return m_name; }

    QString storageID() const;
    QString menuTitle() const;
    // The keyring account of the provider's API key; absent when none is needed.
    std::optional<QString> keyAccount() const;
    std::optional<QString> providerID() const { return keyAccount(); }
    ContextPack pack() const;
    // The model id the client sends; absent for the on-device model.
    std::optional<QString> modelID() const;
    // Characters of health data one chat question may carry: the first rung of
    // the budget ladder of the kind's window (4096 tokens for every Ollama model).
    qint64 sliceBudget() const;
    // The fixed window of the kind; Ollama models get 4096 tokens here, the
    // answer ladder asks the server's catalog instead.
    ModelWindow fixedWindow() const;

    // Ollama names compare as the platform compares text: canonically
    // equivalent names are one name; letter case counts.
    bool operator==(const AdvisorModelKind& other) const;

private:
    explicit AdvisorModelKind(Case c) : m_case(c) {}

    Case m_case;
    QString m_name;
};

size_t qHash(const AdvisorModelKind& kind, size_t seed = 0) noexcept;

} // namespace vitrel
