// The Routines page on four months of generated phone data, as a person sees
// it: an own routine with past runs next to the built-ins, in light and dark
// at two window widths, saved as PNGs beside the test program.
#include "../../../../bench/BenchLibrary.h"
#include "../../Palettes.h"
#include "../../model/ModelFixture.h"

#include "app/kit/ink/Theme.h"
#include "app/pages/routines/RoutineEditor.h"
#include "app/pages/routines/RoutinesPage.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

namespace vitrel::test {
namespace {

// Every label whose text needs more room than it got.
QStringList clipped(QWidget* root) {
    QStringList out;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(root) || label->text().isEmpty() || !label->pixmap().isNull()) continue;
        if (label->objectName() == QLatin1String("routineRowSubtitle") ||
            label->objectName() == QLatin1String("historyHeadline") ||
            label->objectName() == QLatin1String("routineTitle"))
            continue; // cut with an ellipsis on purpose
        const QFontMetrics metrics(label->font());
        const int needed = label->wordWrap() ? label->heightForWidth(label->width())
                                             : metrics.boundingRect(label->text()).height();
        const int wide = label->wordWrap() ? 0 : metrics.horizontalAdvance(label->text());
        if (needed > label->height() + 1 || wide > label->contentsRect().width() + 1)
            out << label->text().left(40);
    }
    return out;
}

class RoutinesPictures : public ModelFixture {};

TEST_F(RoutinesPictures, LightAndDarkAtTwoWidths) {
    // Four months hold the weeks both runs report on and their baselines.
    ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), libraryFile(bench::realisticLibrary(120))));
    AppModel& m = make();
    m.setAppleNote(QStringLiteral("No on-device model on this computer."));
    // An own copy of the sleep week with two runs of its own.
    m.duplicateRoutine(ReportRoutine::builtIns().front().id);
    const QString mine = *m.selectedRoutineID();
    const QDateTime today = now;
    for (const int back : {14, 0}) {
        now = today.addDays(-back);
        ASSERT_TRUE(QCoro::waitFor(m.runRoutine(mine, ReportTrigger::onDemand, true)));
    }
    ReportRoutine edited = *m.routine(mine);
    edited.name = QStringLiteral("Weeknights only");
    edited.question =
        QStringLiteral("Do my weeknights get enough deep sleep, and what changed since last week?");
    edited.cadence = ReportRoutine::Cadence::weekly;
    edited.model = QStringLiteral("anthropic");
    m.saveRoutine(edited);

    const QDir out(QCoreApplication::applicationDirPath());
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? darkPalette() : lightPalette());
        for (const int width : {1280, 760}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(dark).arg(width).toStdString());
            RoutinesPage page(m);
            page.resize(width, 900);
            page.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
            QCoreApplication::processEvents();
            // Tall enough to show the whole editor at once.
            QWidget* content = page.editor()->scrollArea()->widget();
            page.resize(width, content->heightForWidth(content->width()) + 4);
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            EXPECT_EQ(clipped(&page), QStringList());
            const QImage image = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QString name = QStringLiteral("routines-%1-%2.png")
                                     .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                     .arg(width);
            ASSERT_TRUE(image.save(out.filePath(name)));
            EXPECT_EQ(QColor(image.pixel(1, 1)), kit::Theme::washStartColor().resolve(dark));
        }
    }
    QApplication::setPalette(lightPalette());
}

// Hovering and painting draw again; they never make the page's parts again.
TEST_F(RoutinesPictures, HoverAndPaintRebuildNothing) {
    AppModel& m = make();
    RoutinesPage page(m);
    page.resize(1000, 800);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QCoreApplication::processEvents();
    RoutineEditor* editor = page.editor();
    const QList<QWidget*> before = page.findChildren<QWidget*>();
    QWidget* row = page.list()->findChildren<QWidget*>().at(3);
    QTest::mouseMove(row, QPoint(5, 5));
    QTest::mouseMove(page.editor(), QPoint(40, 40));
    page.repaint();
    page.update();
    QCoreApplication::processEvents();
    EXPECT_EQ(page.editor(), editor);
    EXPECT_EQ(page.findChildren<QWidget*>(), before);
}

} // namespace
} // namespace vitrel::test
