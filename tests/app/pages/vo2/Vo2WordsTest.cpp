// Every word of the VO2max page reads on what lies under it in light, dark
// and on a dark desktop's grey cards: the hero's change cells on their faint
// white over the green gradient ("7 days", "30 days", "90 days" and their
// changes), and the accent figures on the cards.
#include "../../../../bench/BenchLibrary.h"
#include "../PageWords.h"
#include "app/model/ModelFixture.h"
#include "app/pages/vo2/Vo2Page.h"

#include <QApplication>
#include <QLabel>

using namespace vitrel;
using namespace vitrel::test;

namespace {

class Vo2WordsTest : public ModelFixture {
protected:
    QPalette original = QApplication::palette();
    void TearDown() override { QApplication::setPalette(original); }
};

} // namespace

TEST_F(Vo2WordsTest, EveryWordReadsTheHerosCellsIncluded) {
    ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), libraryFile(bench::realisticLibrary(120))));
    AppModel& m = make();
    for (const auto& [look, palette] : everyLook()) {
        QApplication::setPalette(palette);
        for (const QSize size : {QSize(860, 720), QSize(640, 560)}) {
            const std::string where = std::string(look) + ", " + std::to_string(size.width()) + " wide";
            Vo2Page page(m);
            page.resize(size);
            page.show();
            const auto read = expectEveryWordReads(&page, where);
            for (const char* caption : {"7 days", "30 days", "90 days"}) {
                const auto word = wordNamed(read, QString::fromLatin1(caption));
                ASSERT_TRUE(word) << where << ": no \"" << caption << "\"";
                EXPECT_GE(word->ratio, 4.5) << where << ": \"" << caption << "\" " << word->ratio;
            }
            auto* gap = page.findChild<QLabel*>(QStringLiteral("vo2MedianGap"));
            ASSERT_TRUE(gap);
            EXPECT_TRUE(wordNamed(read, gap->text())) << where << ": " << gap->text().toStdString();
        }
    }
}
