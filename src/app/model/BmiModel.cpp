/*
 * Keeps the BMI page's range, signalling only real changes, and asks its question by opening a
 * chat, drafting, then sending.
 */
#include "app/model/BmiModel.h"

#include "app/model/AppModel.h"

namespace vitrel {

const HealthBoard& BmiModel::board() {
    return app().boards().health();
}

void BmiModel::setRecent(bool recent) {
    if (m_recent == recent) return;
    m_recent = recent;
    Q_EMIT recentChanged();
}

void BmiModel::ask() {
    (void)app().newChat();
    app().setDraft(kQuestion);
    (void)app().sendAsk(std::nullopt, QString());
}

} // namespace vitrel
