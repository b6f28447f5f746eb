#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <optional>

namespace vitrel {

class AppModel;

// What a flow that carries a person's data across a wait (the keyring, the
// consent sheet, its turn in a queue, a model reply) holds: the data it set
// out from, and the routine, Lab test or chat it works for. After each wait,
// and before any further model call, the flow asks `stillStands()`; once that
// is false it shows, asks, sends and stores nothing more.
//
// A value: copy it into every task, send function and pending send that
// carries the data on. GUI thread only.
class DataGuard {
public:
    // The data as they are now: everything not forgotten since.
    explicit DataGuard(const AppModel& model);

    // The same, for one routine (not deleted, not marked deleted), one Lab
    // test, or one chat.
    DataGuard forRoutine(QString id) const;
    DataGuard forTest(QString id) const;
    DataGuard forChat(QUuid id) const;

    // False once the model is gone, everything was forgotten, or the
    // routine, test or chat named is no longer there.
    bool stillStands() const;

private:
    QPointer<const QObject> m_model;
    quint64 m_generation = 0;
    std::optional<QString> m_routine;
    std::optional<QString> m_test;
    std::optional<QUuid> m_chat;
};

} // namespace vitrel
