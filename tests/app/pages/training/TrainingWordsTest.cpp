// The words the Training page paints on its hero and in its zones read on
// what lies under them: the hero's captions on its purple gradient, where it
// is lightest, and a zone without minutes, faded, yet readable and dimmer
// than the others.
#include "../PageWords.h"
#include "app/kit/widgets/Card.h"
#include "app/pages/training/TrainingCards.h"
#include "app/pages/training/TrainingText.h"
#include "app/pages/training/TrainingWidgets.h"

#include <QApplication>
#include <QDir>
#include <QVBoxLayout>

using namespace vitrel;
using namespace vitrel::test;

namespace {

// A run with every fact of the hero: its pace per km, its heart rate with a
// maximum, and its active energy.
TrainingSession run() {
    TrainingSession s;
    s.id = QStringLiteral("run");
    s.name = QStringLiteral("Running");
    s.date = QStringLiteral("2026-03-05");
    s.clock = QStringLiteral("07:30");
    s.minutes = 42;
    s.distanceKm = 6.5;
    s.fromHealth = true;
    s.load = 61;
    s.avgHr = 118;
    s.maxHr = 126;
    s.activeKcal = 402;
    s.highIntensityMinutes = 4;
    return s;
}

// Where a picture of a test goes, beside the test program, to be looked at.
QString shot(QString name) {
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(name.replace(QLatin1Char(' '), QLatin1Char('-')) + QStringLiteral(".png"));
}

class TrainingWordsTest : public testing::Test {
protected:
    QPalette original = QApplication::palette();
    void TearDown() override { QApplication::setPalette(original); }
};

} // namespace

TEST_F(TrainingWordsTest, TheHerosCaptionsReadOnItsGradientInEveryLookAndWidth) {
    // The captions nearest the gradient's light end read least well.
    const QString captions[] = {QStringLiteral("kcal"),     QStringLiteral("ACTIVE"),
                                QStringLiteral("max 126"),  QStringLiteral("/km"),
                                QStringLiteral("AVG HR"),   QStringLiteral("IN Z4+"),
                                QStringLiteral("AVG PACE"), QStringLiteral("TIME")};
    for (const auto& [look, palette] : everyLook()) {
        QApplication::setPalette(palette);
        for (const int width : {820, 560}) {
            const std::string where = std::string(look) + ", " + std::to_string(width) + " wide";
            QWidget host;
            auto* column = new QVBoxLayout(&host);
            column->addWidget(TrainingCards::hero(run(), &host));
            column->addStretch(1);
            host.resize(width, 320);
            host.show();
            const auto read = expectEveryWordReads(&host, where);
            EXPECT_TRUE(
                host.grab().save(shot(QStringLiteral("training-hero-words-%1-%2").arg(look).arg(width))));
            for (const QString& caption : captions) {
                const auto word = wordNamed(read, caption);
                ASSERT_TRUE(word) << where << ": no \"" << caption.toStdString() << "\"";
                EXPECT_GE(word->ratio, 4.5) << where << ": \"" << caption.toStdString() << "\" "
                                            << word->ratio << ":1 on " << word->ground.name().toStdString();
            }
        }
    }
}

TEST_F(TrainingWordsTest, AFadedZoneReadsYetStaysDimmerThanAZoneWithMinutes) {
    using Row = TrainingText::ZoneRow;
    const Row shown{2,
                    QStringLiteral("Zone 3 · Tempo"),
                    QStringLiteral("124–143 bpm"),
                    15,
                    QStringLiteral("15 min"),
                    QStringLiteral("38%"),
                    0.6,
                    false};
    const Row faded{4,
                    QStringLiteral("Zone 5 · Maximum"),
                    QStringLiteral("over 162 bpm"),
                    0,
                    QStringLiteral("0 min"),
                    QStringLiteral("0%"),
                    0,
                    true};
    // Each faded word beside the same kind of word in the row with minutes:
    // the plain words (name, minutes) a third dimmer or more; the faint ones, already
    // near the least that reads, no stronger.
    const struct {
        QString faded;
        QString full;
        bool plain;
    } pairs[] = {{faded.label, shown.label, true},
                 {faded.minutesText, shown.minutesText, true},
                 {*faded.range, *shown.range, false},
                 {faded.percentText, shown.percentText, false}};
    for (const auto& [look, palette] : everyLook()) {
        QApplication::setPalette(palette);
        kit::Card card(16);
        card.content()->addWidget(new TrainingWidgets::ZoneRowView(shown, &card));
        card.content()->addWidget(new TrainingWidgets::ZoneRowView(faded, &card));
        card.resize(600, 120);
        card.show();
        const auto read = expectEveryWordReads(&card, look);
        EXPECT_TRUE(card.grab().save(shot(QStringLiteral("training-zone-words-%1").arg(look))));
        for (const auto& [dim, full, plain] : pairs) {
            const auto a = wordNamed(read, dim);
            const auto b = wordNamed(read, full);
            ASSERT_TRUE(a && b) << look << ": " << dim.toStdString() << " / " << full.toStdString();
            EXPECT_GE(a->ratio, 4.5) << look << ": faded \"" << dim.toStdString() << "\" " << a->ratio;
            EXPECT_LE(a->ratio, plain ? b->ratio * 2 / 3 : b->ratio + 0.1)
                << look << ": faded \"" << dim.toStdString() << "\" " << a->ratio << " is not dimmer than \""
                << full.toStdString() << "\" " << b->ratio;
        }
    }
}
