#pragma once

#include "advisor/AdvisorError.h"
#include "advisor/AdvisorRequest.h"
#include "advisor/ModelEndpoints.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <optional>

namespace vitrel::OllamaClient {

// The names of the models the local server offers, in its order, empty names
// left out; any failure is "Ollama is not running.".
QCoro::Task<AdvisorResult<QStringList>> models(OllamaEndpoint endpoint);

// One chat completion: the plain chat form, or the structured form when the
// request carries a JSON schema. The reply is trimmed; an empty one is an error.
QCoro::Task<AdvisorResult<QString>> complete(AdvisorRequest request, QString model, OllamaEndpoint endpoint);

// The largest positive "...context_length" of a model description's
// "model_info"; absent when there is none.
std::optional<qint64> contextLength(const QJsonObject& description);

// The context length the server reports for a model, or absent on any failure.
QCoro::Task<std::optional<qint64>> lookup(QString model, OllamaEndpoint endpoint);

// The context lengths of the server's models, looked up once per name and kept
// for the life of the catalog (the app keeps one for the whole process). Lives
// on the main thread; a lookup that fails is remembered as 8192.
class Catalog {
public:
    static constexpr qint64 kUnknownLength = 8192;

    explicit Catalog(OllamaEndpoint endpoint = {}) : m_endpoint(std::move(endpoint)) {}

    // The catalog must outlive the call.
    QCoro::Task<qint64> length(QString model);

    std::optional<qint64> cached(const QString& model) const;
    size_t size() const { return m_lengths.size(); }

private:
    OllamaEndpoint m_endpoint;
    std::map<QString, qint64> m_lengths;
};

} // namespace vitrel::OllamaClient
