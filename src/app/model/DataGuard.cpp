/*
 * Ties work that spans a wait to one state of the app's data. A guard records the model's
 * generation when it is made, can be narrowed to one routine, test or chat, and is checked again
 * after the wait.
 */
#include "app/model/DataGuard.h"

#include "app/model/AppModel.h"
#include "lab/LabExperiment.h"
#include "report/records/ReportRoutine.h"
#include "stores/ChatSession.h"

#include <QList>

#include <algorithm>
#include <utility>
#include <vector>

namespace vitrel {

DataGuard::DataGuard(const AppModel& model) : m_model(&model), m_generation(model.dataGeneration()) {}

DataGuard DataGuard::forRoutine(QString id) const {
    // Copying keeps the generation first recorded, so narrowing an old guard later does not renew
    // it.
    DataGuard out = *this;
    out.m_routine = std::move(id);
    return out;
}

DataGuard DataGuard::forTest(QString id) const {
    DataGuard out = *this;
    out.m_test = std::move(id);
    return out;
}

DataGuard DataGuard::forChat(QUuid id) const {
    DataGuard out = *this;
    out.m_chat = id;
    return out;
}

bool DataGuard::stillStands() const {
    const auto* model = static_cast<const AppModel*>(m_model.data());
    // A guard made at generation 4 fails for good once the model reports 5, whatever record it
    // names.
    if (!model || model->dataGeneration() != m_generation) return false;
    if (m_routine) {
        const std::optional<ReportRoutine> routine = model->routine(*m_routine);
        if (!routine || routine->deleted) return false;
    }
    if (m_test) {
        const std::vector<LabExperiment>& tests = model->labExperiments();
        if (std::none_of(tests.begin(), tests.end(), [&](const LabExperiment& t) { return t.id == *m_test; }))
            return false;
    }
    if (m_chat) {
        const QList<ChatSession>& chats = model->sessions();
        if (std::none_of(chats.begin(), chats.end(), [&](const ChatSession& c) { return c.id == *m_chat; }))
            return false;
    }
    return true;
}

} // namespace vitrel
