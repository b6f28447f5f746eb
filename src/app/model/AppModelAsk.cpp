// Asking a question: from the composer's text to a stored answer, with the
// stops for a missing key and for the first use of a cloud provider, and the
// consent sheet's two buttons.
#include "app/model/AppModel.h"

namespace vitrel {

bool AppModel::consentBusy() const {
    return m_pending.has_value() || m_labContinuation.has_value() || m_reportContinuation.has_value();
}

QCoro::Task<> AppModel::sendAsk(std::optional<ContextSelector::DaySpan>, QString) {
    co_return;
}

QCoro::Task<> AppModel::send(QUuid, QString, SelectedContext, QString, AdvisorModelKind) {
    co_return;
}

QCoro::Task<AdvisorResult<AdvisorAnswer>> AppModel::callAnswer(AdvisorRequest request, AdvisorModelKind model,
                                                               std::optional<QString> key) {
    if (m_answer) co_return co_await m_answer(std::move(request), std::move(model), std::move(key));
    co_return co_await AdvisorClient::answer(std::move(request), std::move(model), std::move(key), m_services);
}

void AppModel::confirmPending() {}

void AppModel::cancelPending() {}

QCoro::Task<bool> AppModel::saveKey() {
    co_return false;
}

ConsentWait<bool> AppModel::waitForReportConsent(PendingSend) {
    ConsentWait<bool> wait;
    wait.resume(false);
    return wait;
}

ConsentWait<std::optional<QString>> AppModel::waitForLabConsent(PendingSend) {
    ConsentWait<std::optional<QString>> wait;
    wait.resume(std::nullopt);
    return wait;
}

} // namespace vitrel
