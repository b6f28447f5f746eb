#pragma once

#include "app/model/LabPageModel.h"
#include "app/model/ModelFixture.h"
#include "support/LabHistory.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QDeadlineTimer>

namespace vitrel::test {

// An app model over 120 days of Lab data up to the fixture's today, and the
// Lab page's state over it.
class LabPageFixture : public ModelFixture {
protected:
    // What the scripted model answers, after waiting `delay`, and while `held`
    // not before the test lets it go. Shared with the model calls, which may
    // outlive the test that started them.
    struct Script {
        QString reply;
        std::chrono::milliseconds delay{0};
        bool held = false;
        int asked = 0;
        int answered = 0;
    };
    std::shared_ptr<Script> script = std::make_shared<Script>();
    QString& reply = script->reply;
    std::chrono::milliseconds& delay = script->delay;
    int& asked = script->asked;
    int& answered = script->answered;

    // Lets the held answers go.
    void release() { script->held = false; }

    AppModel& makeWithData(int days = 120) {
        answer = [script = script](AdvisorRequest r, AdvisorModelKind,
                                   std::optional<QString>) -> QCoro::Task<AdvisorResult<AdvisorAnswer>> {
            // The frame keeps its own pointer: the lambda may be gone when the answer comes.
            const std::shared_ptr<Script> s = script;
            ++s->asked;
            const QString text = s->reply;
            while (s->held)
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            if (s->delay.count() > 0) co_await QCoro::sleepFor(s->delay);
            ++s->answered;
            co_return AdvisorAnswer{text, r.user, r.user};
        };
        // The phone's last send, as the listener finds it at start.
        EXPECT_TRUE(
            writeAll(path(QStringLiteral("library.json")), archiveFile(labHistory(now.date(), days))));
        AppModel& m = make();
        m.setAppleNote(std::nullopt); // the on-device stand-in answers
        return m;
    }

    // Runs the event loop until the condition holds.
    template <typename F> bool until(F condition, int milliseconds = 3000) {
        QDeadlineTimer deadline(milliseconds);
        while (!condition() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return condition();
    }
};

} // namespace vitrel::test
