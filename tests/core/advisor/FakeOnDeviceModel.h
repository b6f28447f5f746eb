/*
 * Stands in for the on-device model by turning each of the three respond calls into a Call,
 * appending it to a list and answering with whatever a replaceable function returns for it.
 */
#pragma once

#include "advisor/OnDeviceModel.h"

#include <QList>

#include <functional>

namespace vitrel::test {

// An on-device model for tests: a set availability and scripted replies; every
// call is recorded.
class FakeOnDeviceModel final : public OnDeviceModel {
public:
    struct Call {
        QString kind; // "plain", "narrow" or "report"
        QString instructions;
        QString prompt;
        // Filled in for "narrow" calls; "plain" and "report" leave the name and the schema empty.
        QString schemaName;
        QJsonObject schema;
    };
    using Reply = std::function<AdvisorResult<QString>(const Call&)>;

    // Only reported by availability(): the respond methods answer whatever it is set to.
    Availability available = Availability::Available;
    // Must hold a callable, since an empty std::function throws when called.
    Reply reply = [](const Call&) { return AdvisorResult<QString>(QStringLiteral("ok")); };
    QList<Call> calls;

    Availability availability() const override { return available; }

    QCoro::Task<AdvisorResult<QString>> respond(QString instructions, QString prompt) override {
        co_return record(Call{QStringLiteral("plain"), instructions, prompt, {}, {}});
    }
    QCoro::Task<AdvisorResult<QString>> respondNarrow(QString instructions, QString prompt,
                                                      QString schemaName, QJsonObject schema) override {
        co_return record(Call{QStringLiteral("narrow"), instructions, prompt, schemaName, schema});
    }
    QCoro::Task<AdvisorResult<QString>> respondReport(QString instructions, QString prompt) override {
        co_return record(Call{QStringLiteral("report"), instructions, prompt, {}, {}});
    }

private:
    AdvisorResult<QString> record(Call call) {
        // Stored before the reply runs, so a reply that looks at calls.size() sees 1 on the first
        // call.
        calls << call;
        return reply(calls.last());
    }
};

} // namespace vitrel::test
