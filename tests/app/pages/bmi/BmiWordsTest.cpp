// Every word of the BMI page reads on what lies under it in light, dark and
// on a dark desktop's grey cards: the band's name in its colour ("Overweight"
// in the band's amber, moved only as far as it must), the change beside the
// number and the words on the meaning box.
#include "../../../../bench/BenchLibrary.h"
#include "../PageWords.h"
#include "app/kit/widgets/BandScale.h"
#include "app/model/ModelFixture.h"
#include "app/pages/bmi/BmiPage.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

#include <cmath>

using namespace vitrel;
using namespace vitrel::test;

namespace {

class BmiWordsTest : public ModelFixture {
protected:
    QPalette original = QApplication::palette();
    void SetUp() override { onDeviceReady = true; }
    void TearDown() override { QApplication::setPalette(original); }
};

int hueGap(const QColor& a, const QColor& b) {
    const int d = std::abs(a.hsvHue() - b.hsvHue()) % 360;
    return std::min(d, 360 - d);
}

} // namespace

TEST_F(BmiWordsTest, EveryWordReadsAndTheBandKeepsItsHue) {
    // A shorter person of the same weight: a BMI in the overweight band.
    PhoneLibrary lib = bench::realisticLibrary(120);
    lib[QStringLiteral("@settings/userHeightCm")] = QStringLiteral("153");
    QJsonObject o;
    for (const auto& [k, v] : lib)
        o.insert(k, v);
    ASSERT_TRUE(
        writeAll(path(QStringLiteral("library.json")), QJsonDocument(o).toJson(QJsonDocument::Compact)));
    AppModel& m = make();
    for (const auto& [look, palette] : everyLook()) {
        QApplication::setPalette(palette);
        for (const QSize size : {QSize(860, 720), QSize(640, 560)}) {
            const std::string where = std::string(look) + ", " + std::to_string(size.width()) + " wide";
            BmiPage page(m);
            page.resize(size);
            page.show();
            const auto read = expectEveryWordReads(&page, where);
            auto* band = page.findChild<QLabel*>(QStringLiteral("bmiBand"));
            ASSERT_TRUE(band);
            ASSERT_EQ(band->text(), QStringLiteral("Overweight"));
            const auto word = wordNamed(read, band->text());
            ASSERT_TRUE(word) << where;
            const QColor amber = kit::BandScale::toneColor(BodyReport::Tone::Ok, palette);
            EXPECT_LE(hueGap(word->word.ink, amber), 12)
                << where << ": " << word->word.ink.name().toStdString() << " is not the band's amber";
            auto* change = page.findChild<QLabel*>(QStringLiteral("bmiChange"));
            ASSERT_TRUE(change);
            EXPECT_TRUE(wordNamed(read, change->text())) << where << ": " << change->text().toStdString();
        }
    }
}
