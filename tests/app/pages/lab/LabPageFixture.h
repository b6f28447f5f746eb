#pragma once

#include "app/model/LabPageModel.h"
#include "app/model/ModelFixture.h"
#include "support/LabHistory.h"

#include <QCoro/QCoroTimer>
#include <QCoreApplication>
#include <QDeadlineTimer>

namespace vitrel::test {

// An app model over 120 days of Lab data up to the fixture's today, and the
// Lab page's state over it.
class LabPageFixture : public ModelFixture {
protected:
    // The scripted model's reply text; the reading waits `delay` first.
    QString reply;
    std::chrono::milliseconds delay{0};
    int asked = 0;

    AppModel& makeWithData(int days = 120) {
        answer = [this](AdvisorRequest r, AdvisorModelKind,
                        std::optional<QString>) -> QCoro::Task<AdvisorResult<AdvisorAnswer>> {
            ++asked;
            if (delay.count() > 0) {
                QDeadlineTimer until(delay);
                while (!until.hasExpired())
                    co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            }
            co_return AdvisorAnswer{reply, r.user, r.user};
        };
        AppModel& m = make();
        const Result<void> imported = m.listener().importArchive(archiveFile(labHistory(now.date(), days)));
        EXPECT_TRUE(imported) << imported.error().toStdString();
        return m;
    }

    // Runs the event loop until the condition holds (at most two seconds).
    template <typename F> bool until(F condition) {
        QDeadlineTimer deadline(2000);
        while (!condition() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return condition();
    }
};

} // namespace vitrel::test
