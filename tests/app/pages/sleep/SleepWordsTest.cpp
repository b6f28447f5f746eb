// Every word of the Sleep page reads on what lies under it in light, dark
// and on a dark desktop's grey cards: the vitals' differences and the
// morning's label in the accent or orange, the stage rows and the hypnogram
// it paints itself, the hero's ring and the selected night in the list.
#include "../../../../bench/BenchLibrary.h"
#include "../PageWords.h"
#include "app/model/ModelFixture.h"
#include "app/pages/sleep/SleepPage.h"

#include <QApplication>

using namespace vitrel;
using namespace vitrel::test;

namespace {

class SleepWordsTest : public ModelFixture {
protected:
    QPalette original = QApplication::palette();
    void SetUp() override { onDeviceReady = true; }
    void TearDown() override { QApplication::setPalette(original); }
};

} // namespace

TEST_F(SleepWordsTest, EveryWordReadsInEveryLook) {
    ASSERT_TRUE(writeAll(path(QStringLiteral("library.json")), libraryFile(bench::realisticLibrary(60))));
    AppModel& m = make();
    for (const auto& [look, palette] : everyLook()) {
        QApplication::setPalette(palette);
        for (const QSize size : {QSize(1100, 720), QSize(880, 560)}) {
            const std::string where = std::string(look) + ", " + std::to_string(size.width()) + " wide";
            SleepPage page(m);
            page.resize(size);
            page.show();
            const auto read = expectEveryWordReads(&page, where);
            EXPECT_TRUE(wordNamed(read, QStringLiteral("score"))) << where << ": the ring's caption";
        }
    }
}
