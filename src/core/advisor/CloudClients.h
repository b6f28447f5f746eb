#pragma once

#include "advisor/AdvisorError.h"
#include "advisor/AdvisorRequest.h"
#include "advisor/ModelEndpoints.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace vitrel {

// The three cloud clients: one HTTPS call each, the reply text exactly as the
// provider sent it. The key (already trimmed and known to be non-empty) travels
// only in the provider's own header. The request's `jsonSchema` counts only by
// its presence: it switches the call to structured JSON output.

// The Anthropic Messages API.
namespace AnthropicClient {
QCoro::Task<AdvisorResult<QString>> complete(AdvisorRequest request, QString model, QString apiKey,
                                             ProviderEndpoint endpoint);
}

// The OpenAI Responses API.
namespace OpenAIClient {
QCoro::Task<AdvisorResult<QString>> complete(AdvisorRequest request, QString model, QString apiKey,
                                             ProviderEndpoint endpoint);
// The reply's text; empty whenever the body has not the shape read here.
QString openAIText(const QByteArray& body);
} // namespace OpenAIClient

// The Google Gemini generateContent API.
namespace GeminiClient {
QCoro::Task<AdvisorResult<QString>> complete(AdvisorRequest request, QString model, QString apiKey,
                                             ProviderEndpoint endpoint);
}

} // namespace vitrel
