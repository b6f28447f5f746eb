/*
 * Puts a real Lab page on screen for tests of a single experiment and gives them hands and eyes:
 * ready-made experiments, a way to open the page and switch it to one of them, lookup and clicking
 * by object name, and a check of what the model stored. The model has to be made before an
 * experiment is built, because the magnesium change is taken from its catalog. After that the
 * order is save, open, show. Lookups first carry out pending deletions, so widgets of a replaced
 * page are not found.
 */
#pragma once

#include "LabPageFixture.h"

#include "../../Palettes.h"
#include "app/model/LabDetailModel.h"
#include "app/pages/lab/LabDetail.h"
#include "app/pages/lab/LabPage.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QTest>

namespace vitrel::test {

// The Lab page of the app showing one test's own page, over 120 days of data
// up to 14 Dec 2026 with magnesium taken on about two days in three of the
// last 40.
class LabDetailFixture : public LabPageFixture {
protected:
    // Replaced by each open(), so widget pointers from an earlier page end there. As a member of
    // the derived class it is destroyed before the base fixture's members.
    std::unique_ptr<LabPage> page;

    QString day(int back) const { return now.date().addDays(-back).toString(Qt::ISODate); }

    // If the stack has no "mg" entry, the change stays at its default.
    LabExperiment base(const QString& id, const QString& name) {
        LabExperiment t;
        t.id = id;
        t.name = name;
        for (const LabChoice& c : model->boards().labCatalog().stack)
            if (c.change.key == QStringLiteral("mg")) t.change = c.change;
        t.metric = LabMetric::hrv;
        t.withoutDays = 14;
        t.withDays = 14;
        t.createdAt = QStringLiteral("2026-10-01T08:00:00Z");
        return t;
    }
    // A fresh test in its 11th day: nothing to read yet.
    LabExperiment running() {
        LabExperiment t = base(QStringLiteral("RUN"), QStringLiteral("Magnesium and HRV"));
        // The start day itself counts, so a start 10 days back makes today day 11 of the 28
        // planned.
        t.start = day(10);
        t.status = LabExperiment::Status::running;
        return t;
    }
    // A look-back over the days before and since magnesium: ready at once.
    LabExperiment ready() {
        LabExperiment t = base(QStringLiteral("READY"), QStringLiteral("Magnesium, looking back"));
        t.mode = LabExperiment::Mode::lookBack;
        t.start = day(40);
        t.withoutDays = 30;
        t.withDays = 30;
        t.status = LabExperiment::Status::running;
        t.alsoWatch = {LabMetric::steps};
        return t;
    }
    // A fresh test ended before its with days were in.
    LabExperiment ended() {
        LabExperiment t = base(QStringLiteral("END"), QStringLiteral("Ended early"));
        // Started on 24 November and ended on 10 December, its 17th day of 28.
        t.start = day(20);
        t.status = LabExperiment::Status::ended;
        t.endedAt = QStringLiteral("2026-12-10T08:00:00Z");
        return t;
    }

    LabPage& open(AppModel& m, int width = 1100) {
        page = std::make_unique<LabPage>(m, makeLabDetail);
        page->resize(width, 820);
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        return *page;
    }
    // Returns null when the page shows something other than a detail screen.
    LabDetail* show(const QString& id) {
        page->state().setScreen(LabScreen::detail(id));
        // Qt deletes widgets dropped with deleteLater from the event loop, which a test does not
        // run here, so the deletion is forced.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return qobject_cast<LabDetail*>(page->screenWidget());
    }
    template <typename W = QWidget> W* find(const QString& name) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return page->findChild<W*>(name);
    }
    template <typename W = QWidget> QList<W*> all(const QString& name) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return page->findChildren<W*>(name);
    }
    // For rich text, text() would return the markup, so the accessible name is read. A missing
    // label gives an empty text too; use find() to tell the two apart.
    QString text(const QString& name) {
        auto* l = find<QLabel>(name);
        return l ? (l->textFormat() == Qt::RichText ? l->accessibleName() : l->text()) : QString();
    }
    void click(QWidget* w, QPoint at = {}) {
        ASSERT_TRUE(w);
        // A null point stands for the widget's middle, so the exact corner (0, 0) cannot be asked
        // for.
        QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? QPoint(w->width() / 2, w->height() / 2) : at);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const LabExperiment& stored(const QString& id) {
        for (const LabExperiment& t : model->labExperiments())
            if (t.id == id) return t;
        // Gives the reference something lasting to point at after the failure is recorded.
        static const LabExperiment none;
        ADD_FAILURE() << "no test " << id.toStdString();
        return none;
    }

    // The whole page at its full height, saved next to the test program.
    void savePicture(const QString& name) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        auto* scroll = find<QScrollArea>(QStringLiteral("labScroll"));
        ASSERT_TRUE(scroll);
        QLayout* layout = scroll->widget()->layout();
        const int width = page->width();
        // Wrapped text makes the height depend on the width, so the layout is asked for this width
        // when it supports that.
        const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                       : layout->totalSizeHint().height();
        const QSize before = page->size();
        // Grows the page until nothing needs scrolling, but never shrinks it; the old size returns
        // after the grab.
        page->resize(width, std::max(before.height(), height));
        QCoreApplication::processEvents();
        const QImage image = page->grab().toImage();
        page->resize(before);
        const QString dir = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("lab-pages"));
        QDir().mkpath(dir);
        EXPECT_TRUE(image.save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    }
};

} // namespace vitrel::test
