#pragma once

#include "advisor/AdvisorError.h"
#include "advisor/AdvisorModelKind.h"
#include "advisor/AdvisorRequest.h"
#include "advisor/ModelEndpoints.h"
#include "advisor/OllamaClient.h"
#include "advisor/OnDeviceModel.h"
#include "stores/ChatSession.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace vitrel {

// What a model call needs from outside: where the APIs are, the Ollama catalog
// of context lengths (one for the whole process) and the on-device model.
struct ModelServices {
    ModelEndpoints endpoints;
    std::shared_ptr<OllamaClient::Catalog> catalog;
    std::shared_ptr<OnDeviceModel> onDevice;
    // The on-device model's two report forms (the narrow form and the full
    // typed report). The report layer owns their schemas and fills these in;
    // while unset, a report request to the on-device model fails.
    using OnDeviceForm =
        std::function<QCoro::Task<AdvisorResult<QString>>(AdvisorRequest, std::shared_ptr<OnDeviceModel>)>;
    OnDeviceForm onDeviceNarrow;
    OnDeviceForm onDeviceReport;
};

namespace AdvisorClient {

// Whether the data a request carries are still there (not forgotten, their
// chat or test not deleted). It is asked before every call, each smaller try
// and a time-out's retry included, and after every reply, since a reply can
// take long enough for the person to take the data back meanwhile. Empty: the
// data always stand.
using StillStands = std::function<bool()>;

// What a request whose data went gives, in place of any further call or of a
// reply that came too late; it is not logged, as nothing of it is to be
// shown or kept.
AdvisorError dataGone();
bool isDataGone(const AdvisorError& error);

// A chat answer: the user message fitted to the model's window, stepping down
// the budget ladder when the reply shows an overflow or comes back empty.
QCoro::Task<AdvisorResult<AdvisorAnswer>> answer(AdvisorRequest request, AdvisorModelKind model,
                                                 std::optional<QString> apiKey, ModelServices services,
                                                 StillStands stillStands = {});
// The ladder over a given window.
QCoro::Task<AdvisorResult<AdvisorAnswer>> answer(AdvisorRequest request, AdvisorModelKind model,
                                                 std::optional<QString> apiKey, ModelWindow window,
                                                 ModelServices services, StillStands stillStands = {});

// One call with the request exactly as given: no fitting, no ladder.
QCoro::Task<AdvisorResult<QString>> complete(AdvisorRequest request, AdvisorModelKind model,
                                             std::optional<QString> apiKey, ModelServices services,
                                             StillStands stillStands = {});

// The chat system prompt of a model kind.
QString systemPrompt(const AdvisorModelKind& model, const QDateTime& now,
                     const std::optional<QDateTime>& sentAt);

// "Health data:\n", the health text, the earlier turns when there are any, and the question.
QString userPayload(const QString& context, const QString& question, const QList<ChatTurn>& history);

// The last `limit` turns, one line each of at most `perTurn` characters, leaving
// out the current question and the answers it already got.
QString historyBlock(const QList<ChatTurn>& turns, const std::optional<QString>& asking, qsizetype limit,
                     qsizetype perTurn);

} // namespace AdvisorClient

} // namespace vitrel
