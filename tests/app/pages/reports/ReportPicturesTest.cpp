// The report page on four months of generated phone data, as a person sees
// it: two rule-made reports in light and dark at two window widths, saved as
// PNGs beside the test program.
#include "../../../../bench/BenchLibrary.h"
#include "../../Palettes.h"
#include "../../model/ModelFixture.h"

#include "app/kit/ink/Theme.h"
#include "app/pages/reports/ReportBody.h"
#include "app/pages/reports/ReportPage.h"
#include "app/pages/reports/ReportReceipt.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QSet>
#include <QTest>

namespace vitrel::test {
namespace {

// Every label whose text needs more room than it got: cut words or lines.
QStringList clipped(QWidget* root) {
    QStringList out;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(root) || label->text().isEmpty() || !label->pixmap().isNull()) continue;
        const QRect r = label->contentsRect();
        const QFontMetrics metrics(label->font());
        const int needed = label->wordWrap() ? label->heightForWidth(label->width())
                                             : metrics.boundingRect(label->text()).height();
        const int wide = label->wordWrap() ? 0 : metrics.horizontalAdvance(label->text());
        if (needed > label->height() + 1 || wide > r.width() + 1) out << label->text().left(40);
        // Nothing may stick out of the page on the right.
        const QRect onPage(label->mapTo(root, QPoint(0, 0)), label->size());
        if (onPage.right() > root->width()) out << QStringLiteral("past the edge: ") + label->text().left(40);
    }
    return out;
}

int distinctColours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

class ReportPictures : public ModelFixture {
protected:
    // Four months: the weeks and months a report compares and the baselines
    // before them, at a fraction of three years' making.
    void SetUp() override {
        ASSERT_TRUE(
            writeAll(path(QStringLiteral("library.json")), libraryFile(bench::realisticLibrary(120))));
    }
};

// The sleep week and the month review, each in its own test to keep each short.
class ReportPicturesOf : public ReportPictures, public ::testing::WithParamInterface<int> {};

TEST_P(ReportPicturesOf, LightAndDarkAtEachWidth) {
    AppModel& m = make();
    m.setAppleNote(QStringLiteral("No on-device model on this computer."));
    const int n = GetParam() == 0 ? 1 : 2;
    const auto run = QCoro::waitFor(
        m.runRoutine(ReportRoutine::builtIns().at(size_t(GetParam())).id, ReportTrigger::onDemand, true));
    ASSERT_TRUE(run);
    EXPECT_TRUE(run->draft()) << run->routineName.toStdString();
    const QString id = run->id;

    const QDir out(QCoreApplication::applicationDirPath());
    {
        for (const bool dark : {false, true}) {
            QApplication::setPalette(dark ? darkPalette() : lightPalette());
            // 856: beside the sidebar in the default window, where two parts share a row narrowly.
            for (const int width : {1180, 856, 600}) {
                SCOPED_TRACE(QStringLiteral("report %1 %2 %3").arg(n).arg(dark).arg(width).toStdString());
                ReportPage page(id, m);
                page.resize(width, 900);
                page.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
                if (width == 600) page.receipt()->setOpen(true);
                // Tall enough to show the whole report at once.
                QWidget* content = page.scrollArea()->widget();
                page.resize(width, content->heightForWidth(width) + 2);
                QCoreApplication::processEvents();
                EXPECT_EQ(clipped(&page), QStringList());

                const QImage image = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
                const QString name = QStringLiteral("report-%1-%2-%3.png")
                                         .arg(n)
                                         .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                         .arg(width);
                ASSERT_TRUE(image.save(out.filePath(name)));
                EXPECT_GT(distinctColours(image), 60);
                EXPECT_EQ(QColor(image.pixel(1, 1)), kit::Theme::washStartColor().resolve(dark));
            }
        }
    }
    QApplication::setPalette(lightPalette());
}

INSTANTIATE_TEST_SUITE_P(SleepWeekAndMonthReview, ReportPicturesOf, ::testing::Values(0, 4));

} // namespace
} // namespace vitrel::test
