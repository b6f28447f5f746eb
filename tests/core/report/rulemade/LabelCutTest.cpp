// Labels on a rule-made page are cut to a number of characters as a person
// counts them: a cut never splits an emoji, a flag, a joined sequence or a
// letter from its accent, so a stored page never holds half a character.
#include "core/report/RulePageFixtures.h"
#include "common/Text.h"
#include "report/rulemade/ReportBuilders.h"
#include "report/rulemade/ReportPageParts.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

namespace vitrel {
namespace {

using T = ReportRoutine::Template;
using B = ReportBlock;

struct Cut {
    const char* what;
    QString character; // one user-perceived character, several UTF-16 units
};

// Each character placed so that the cut falls inside it when units are counted.
const Cut kCuts[] = {
    {"emoji", QStringLiteral("\U0001F634")},
    {"flag", QStringLiteral("\U0001F1F3\U0001F1F4")},
    {"zwj family", QStringLiteral("\U0001F469\u200D\U0001F469\u200D\U0001F467")},
    {"combining marks", QStringLiteral("e\u0301\u0323")},
    {"skin tone", QStringLiteral("\U0001F44D\U0001F3FD")},
};

// A label of `before` letters, then the character, then more letters.
QString labelWith(qsizetype before, const QString& character) {
    return QStringLiteral("A") + QString(before - 1, u'b') + character + QStringLiteral("cc");
}

void expectWholeCut(const QString& got, const QString& label, qsizetype n) {
    EXPECT_TRUE(got.isValidUtf16()) << "a lone surrogate was kept";
    EXPECT_EQ(got, graphemePrefix(label, n));
    EXPECT_EQ(graphemeCount(got), n);
}

TEST(LabelCuts, MonthTileKeepsWholeCharacters) {
    for (const Cut& c : kCuts) {
        SCOPED_TRACE(c.what);
        test::Fixture f = test::fixture(T::monthReview);
        const QString label = labelWith(31, c.character);
        for (ReportFact& fact : f.input.registry.facts)
            if (fact.id == QLatin1String("fact_sleep_current")) fact.label = label + QStringLiteral(", this month");
        const QList<B> tiles = ReportTemplates::tiles(f.routine, f.input.registry, &f.top);
        bool found = false;
        for (const B& block : tiles)
            if (const auto* row = block.as<B::MetricTiles>())
                for (const B::Tile& tile : row->tiles)
                    if (tile.valueRef == QLatin1String("fact_sleep_current")) {
                        found = true;
                        expectWholeCut(tile.label, label, 32);
                    }
        EXPECT_TRUE(found);
    }
}

TEST(LabelCuts, TableRowKeepsWholeCharacters) {
    for (const Cut& c : kCuts) {
        SCOPED_TRACE(c.what);
        test::Fixture f = test::fixture(T::sleepWeek);
        ReportRegistry& reg = f.input.registry;
        ASSERT_FALSE(reg.pairs.empty());
        const QString label = labelWith(31, c.character);
        for (ReportFact& fact : reg.facts)
            if (fact.id == reg.pairs.front().delta) fact.label = QStringLiteral("Change in ") + label;
        const auto table = ReportTemplates::table(reg);
        ASSERT_TRUE(table);
        expectWholeCut(table->as<B::SmallTable>()->rows.front().label, label, 32);
    }
}

TEST(LabelCuts, ThenVsNowKeepsWholeCharacters) {
    for (const Cut& c : kCuts) {
        SCOPED_TRACE(c.what);
        test::Fixture f = test::fixture(T::sleepWeek);
        const QString head = labelWith(59, c.character);
        for (ReportSeries& s : f.input.registry.series) s.label = head;
        const auto block = ReportTemplates::thenVsNow(f.routine, f.input.registry, nullptr);
        ASSERT_TRUE(block);
        expectWholeCut(block->as<B::ThenVsNow>()->label, head + QStringLiteral(", before and now"), 60);
    }
}

} // namespace
} // namespace vitrel
