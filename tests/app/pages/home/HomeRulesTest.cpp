// The Home page's pure rules: map geometry and hit shapes, the panel's
// verdicts and bars, the opposite sides, the report cards' texts, the brief's
// signature and the frame's texts.

#include "app/kit/ink/HomeColor.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/symbols/SymbolShapes.h"
#include "app/model/HomeModel.h"
#include "app/model/Place.h"
#include "app/pages/home/AreaPanel.h"
#include "app/pages/home/BaguaMap.h"
#include "app/pages/home/BriefCard.h"
#include "app/pages/home/HomePage.h"
#include "app/pages/home/LocalClock.h"
#include "app/pages/home/OppositeSides.h"
#include "app/pages/home/ReportCards.h"
#include "support/Printers.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cmath>

using namespace vitrel;
using K = HomeBoard::Kind;

namespace {

// Fits expected values worked out with the same sines as the map. Comparisons against rounded
// literals pass a looser or tighter tolerance of their own.
constexpr double kTol = 1e-4;

// Checks each axis on its own and without stopping the test, so one run shows whether x, y or both
// are off.
void expectNear(const QPointF& a, const QPointF& b, double tol = kTol) {
    EXPECT_NEAR(a.x(), b.x(), tol);
    EXPECT_NEAR(a.y(), b.y(), tol);
}

// Lists the path's elements in drawing order, including the end of a closing line if the path has
// one. That is why callers ask for at least the expected number of points and compare the leading
// ones.
std::vector<QPointF> corners(const QPainterPath& path) {
    std::vector<QPointF> out;
    for (int i = 0; i < path.elementCount(); ++i)
        out.emplace_back(path.elementAt(i).x, path.elementAt(i).y);
    return out;
}

// Sets the three fields that most rules read. The daily values stay empty, so tests of bars and
// tips fill in days, and unit or lowerIsBetter where they matter, themselves.
HomeBoard::Area area(K kind, std::optional<qint64> score, std::optional<qint64> usual) {
    HomeBoard::Area a;
    a.kind = kind;
    a.score = score;
    a.usual = usual;
    return a;
}

// Every kind is present with a score equal to its usual, so no area counts as low and every wedge
// can be hit.
HomeBoard fullBoard() {
    HomeBoard b;
    b.asOf = QStringLiteral("2026-03-05");
    for (K k : HomeBoard::allKinds)
        b.areas.push_back(area(k, 60, 60));
    return b;
}

} // namespace

// ---- Week map geometry ----

TEST(BaguaGeometry, OctagonHasFlatEdgesAndStartsAt22Point5Degrees) {
    const auto unit = corners(BaguaMap::octagon(QPointF(0, 0), 1));
    // sin 22.5° and cos 22.5° to six digits, which is why the comparison below can use 1e-5. Since
    // y grows downwards, (s, -c) is the right end of the top edge, and the corners go clockwise
    // from there to (-s, -c), the top edge's left end.
    const double s = 0.382683, c = 0.923880;
    const std::vector<QPointF> expected = {{s, -c}, {c, -s}, {c, s}, {s, c}, {-s, c}, {-c, s}, {-c, -s}, {-s, -c}};
    ASSERT_GE(unit.size(), 8u);
    for (size_t k = 0; k < 8; ++k)
        expectNear(unit[k], expected[k], 1e-5);

    // Scaled and moved: 150 + 100 · 0.382683 = 188.27 and 150 - 100 · 0.923880 = 57.61. Corners 7
    // and 0 share that y, which is what makes the top edge flat.
    const auto big = corners(BaguaMap::octagon(QPointF(150, 150), 100));
    expectNear(big[7], QPointF(111.73, 57.61), 0.01);
    expectNear(big[0], QPointF(188.27, 57.61), 0.01);
    // With radius 0 all points collapse onto the centre, a closing point included, so this loop
    // can check the whole path and not just eight corners.
    for (const QPointF& p : corners(BaguaMap::octagon(QPointF(5, 7), 0)))
        expectNear(p, QPointF(5, 7));
}

TEST(BaguaGeometry, WedgesAreTrianglesScaledAboutTheCentre) {
    const QRectF frame(70, 70, 460, 460); // centre (300, 300), R 230
    struct Case {
        int index;
        double fraction;
        QPointF a;
        QPointF b;
    };
    // Half a wedge's opening angle: a wedge spans 45°, so its rim corners lie 22.5° to either side
    // of its direction.
    const double s = std::sin(22.5 * M_PI / 180), c = std::cos(22.5 * M_PI / 180);
    // Wedge k points k · 45° clockwise from up: 0 up, 2 right, 4 down, 6 left. The fraction scales
    // the radius of 230, giving 115 at 0.5 and 46 at 0.2, and the corners a and b also follow
    // clockwise.
    const Case cases[] = {
        {0, 1, {300 - 230 * s, 300 - 230 * c}, {300 + 230 * s, 300 - 230 * c}},
        {2, 1, {300 + 230 * c, 300 - 230 * s}, {300 + 230 * c, 300 + 230 * s}},
        {4, 0.5, {300 + 115 * s, 300 + 115 * c}, {300 - 115 * s, 300 + 115 * c}},
        {6, 0.2, {300 - 46 * c, 300 + 46 * s}, {300 - 46 * c, 300 - 46 * s}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.index);
        const auto pts = corners(BaguaMap::wedge(t.index, t.fraction, frame));
        ASSERT_GE(pts.size(), 3u);
        // The tip stays at the frame's centre whatever the fraction; a wedge grows outwards from
        // there.
        expectNear(pts[0], QPointF(300, 300));
        expectNear(pts[1], t.a);
        expectNear(pts[2], t.b);
    }
}

TEST(BaguaGeometry, FillFractionAndColours) {
    EXPECT_DOUBLE_EQ(BaguaMap::fillFraction(0), 0.2);
    EXPECT_DOUBLE_EQ(BaguaMap::fillFraction(100), 1.0);
    EXPECT_DOUBLE_EQ(BaguaMap::fillFraction(50), 0.6);
    struct Case {
        std::optional<qint64> score, usual;
        bool selected;
        QColor colour;
    };
    // An area turns low when its score is more than 5 below usual: 62 against 67 is still ok, 61
    // is low. Without a usual there is nothing to fall below, so even 10 is ok. Selection changes
    // the shade and not the verdict.
    const Case cases[] = {
        {62, 67, false, kit::HomeColor::ok()},           {61, 67, false, kit::HomeColor::low()},
        {61, 67, true, kit::HomeColor::lowStrong()},     {62, 67, true, kit::HomeColor::okStrong()},
        {10, std::nullopt, false, kit::HomeColor::ok()},
    };
    // The usual is optional, so the failure text prints -1 for a missing one.
    for (const auto& t : cases)
        EXPECT_EQ(BaguaMap::wedgeColor(area(K::Sleep, t.score, t.usual), t.selected), t.colour)
            << *t.score << " vs " << t.usual.value_or(-1);
}

TEST(BaguaGeometry, UsualMarkDotsAndLabelsSitWhereTheMapSaysTheyDo) {
    const QPointF c(300, 300);
    // Without a usual there is no place for the bar, so the result is empty and must be checked
    // before use.
    EXPECT_FALSE(BaguaMap::usualMark(area(K::Sleep, 50, std::nullopt), c, 230));
    // Sleep points up: the bar is horizontal, 26 long, at R·cos22.5°·f(usual).
    const auto top = BaguaMap::usualMark(area(K::Sleep, 50, 100), c, 230);
    ASSERT_TRUE(top);
    // Distance from the centre to the middle of a flat edge, about 212.5. A usual of 100 has
    // fraction 1, so its bar lies right on the octagon's edge.
    const double d = 230 * std::cos(22.5 * M_PI / 180);
    expectNear(top->p1(), QPointF(287, 300 - d));
    expectNear(top->p2(), QPointF(313, 300 - d));
    // Nutrition points right, so its bar stands upright. A usual of 0 has fraction 0.2, which puts
    // it about 42.5 from the centre, and its length stays 26, from y 287 to 313.
    const auto right = BaguaMap::usualMark(area(K::Nutrition, 50, 0), c, 230);
    ASSERT_TRUE(right);
    EXPECT_NEAR(right->length(), 26, kTol);
    EXPECT_NEAR(right->p1().x(), 300 + d * 0.2, kTol);
    EXPECT_NEAR(right->p1().y(), 287, kTol);

    // Dots run from 15° before to 15° after the wedge's direction at R + 16.
    expectNear(BaguaMap::dotCentre(0, 3, c, 230), QPointF(300, 300 - 246));
    // Seven dots spread over 30° stand 5° apart, so dot 3 is on the wedge's own direction. Wedge 2
    // points at 90°, which puts its first dot at 75° and its last at 105°; 246 is 230 + 16.
    expectNear(BaguaMap::dotCentre(2, 0, c, 230), BaguaMap::polar(c, 246, 75));
    expectNear(BaguaMap::dotCentre(2, 6, c, 230), BaguaMap::polar(c, 246, 105));
    // Labels at a fixed 280 whatever the radius.
    expectNear(BaguaMap::labelCentre(4, c), QPointF(300, 580));
    expectNear(BaguaMap::labelCentre(6, c), QPointF(20, 300));
    // A label's hit area never gets smaller than 84 by 44. The text is padded by 16 across and 6
    // down: 20 by 20 would give 36 by 26 and is raised to the minimum, while 80 by 60 gives 96 by
    // 66.
    const QRectF small = BaguaMap::labelRect(0, c, QSizeF(20, 20));
    EXPECT_EQ(small.size(), QSizeF(84, 44));
    EXPECT_EQ(BaguaMap::labelRect(0, c, QSizeF(80, 60)).size(), QSizeF(96, 66));
}

TEST(BaguaGeometry, AccessibilityLabels) {
    // The two missing values read differently: no score is "no data", no usual is "usual unknown",
    // and either can be missing without changing the other part.
    EXPECT_EQ(BaguaMap::accessibleLabel(area(K::Sleep, 72, 68)), QStringLiteral("Sleep, 72 of 100, usual 68"));
    EXPECT_EQ(BaguaMap::accessibleLabel(area(K::Light, std::nullopt, std::nullopt)),
              QStringLiteral("Light, no data, usual unknown"));
    EXPECT_EQ(BaguaMap::accessibleLabel(area(K::Body, 40, std::nullopt)),
              QStringLiteral("Body, 40 of 100, usual unknown"));
}

TEST(BaguaGeometry, HitsFollowTheStackingOrder) {
    const HomeBoard board = fullBoard();
    const QPointF c(300, 300);
    // Indexed like the wedges, so the kind of a label hit comes from its position in this array.
    std::array<QRectF, 8> labels{};
    for (int i = 0; i < 8; ++i)
        labels[size_t(i)] = BaguaMap::labelRect(i, c, QSizeF(60, 50));
    using T = BaguaMap::Hit::Target;
    struct Case {
        const char* what;
        QPointF at;
        T target;
        std::optional<K> kind;
    };
    // The points probe the borders. The disc ends between 74 and 80 from the centre and wins over
    // the wedge beneath it. A score of 60 fills 0.68 of a wedge, about 144 upwards, yet 205 still
    // hits Sleep because the whole wedge up to the rim at 212.5 takes the click. A week dot lies
    // at 246, beyond the rim, and hits nothing.
    const Case cases[] = {
        {"centre disc", c, T::Disc, std::nullopt},
        {"disc edge over the sleep wedge", {300, 300 - 74}, T::Disc, std::nullopt},
        {"sleep wedge just outside the disc", {300, 300 - 80}, T::Wedge, K::Sleep},
        {"empty sleep wedge near the rim", {300, 300 - 205}, T::Wedge, K::Sleep},
        {"grid line on the nutrition axis", {300 + 0.8 * 230, 300}, T::Wedge, K::Nutrition},
        {"activity wedge", {300, 450}, T::Wedge, K::Activity},
        {"body wedge", {120, 300}, T::Wedge, K::Body},
        {"light wedge", BaguaMap::polar(c, 150, 315), T::Wedge, K::Light},
        {"sleep label", {300, 20}, T::Label, K::Sleep},
        {"training label", BaguaMap::labelCentre(5, c), T::Label, K::Training},
        {"week dot of sleep", BaguaMap::dotCentre(0, 0, c, 230), T::None, std::nullopt},
        {"corner outside everything", {5, 5}, T::None, std::nullopt},
    };
    for (const auto& t : cases) {
        // The hit test gets the same label rectangles for each point and carries nothing over from
        // one click to the next.
        const auto hit = BaguaMap::hit(board, labels, t.at);
        EXPECT_EQ(hit.target, t.target) << t.what;
        EXPECT_EQ(hit.kind, t.kind) << t.what;
    }
    // Without areas only the disc takes a click.
    EXPECT_EQ(BaguaMap::hit(HomeBoard{}, labels, QPointF(300, 120)).target, T::None);
    EXPECT_EQ(BaguaMap::hit(HomeBoard{}, labels, c).target, T::Disc);
}

// ---- Day helpers ----

TEST(LocalClock, DayKeysAndHoursAreLocal) {
    // Fixes the local zone for the test; without it the expected days would depend on the machine
    // that runs it.
    test::ZoneGuard zone("Europe/Berlin");
    const QTimeZone utc = QTimeZone::utc();
    // Berlin is one hour ahead of UTC in early March: 22:59 UTC is 23:59 on the same day, and
    // 23:00 UTC is already midnight of the 7th.
    EXPECT_EQ(LocalClock::dayKey(QDateTime(QDate(2026, 3, 6), QTime(22, 59), utc)),
              QStringLiteral("2026-03-06"));
    EXPECT_EQ(LocalClock::dayKey(QDateTime(QDate(2026, 3, 6), QTime(23, 0), utc)),
              QStringLiteral("2026-03-07"));
    // The year is padded to four digits, which keeps day keys the same length and lets them sort
    // as text.
    EXPECT_EQ(LocalClock::dayKey(QDateTime(QDate(987, 1, 2), QTime(12, 0))), QStringLiteral("0987-01-02"));
    EXPECT_DOUBLE_EQ(LocalClock::hour(QDateTime(QDate(2026, 3, 6), QTime(0, 0))), 0.0);
    // 23 + 59/60 = 23.98333.
    EXPECT_NEAR(LocalClock::hour(QDateTime(QDate(2026, 3, 6), QTime(23, 59))), 23.983333, 1e-6);
    // Seconds are dropped: 14:45:59 gives 14 + 45/60 = 14.75.
    EXPECT_DOUBLE_EQ(LocalClock::hour(QDateTime(QDate(2026, 3, 6), QTime(14, 45, 59))), 14.75);
}

// ---- Frame and selection ----

TEST(HomeFrame, ViewsSubtitlesAndQuestions) {
    // The stored text must be exactly "day". An empty text, other capitals or an unknown name all
    // fall back to the map, so a stale setting still opens a view.
    EXPECT_EQ(HomeModel::viewFromRaw(QStringLiteral("day")), HomeModel::View::day);
    for (const char* raw : {"map", "", "Day", "dial"})
        EXPECT_EQ(HomeModel::viewFromRaw(QString::fromLatin1(raw)), HomeModel::View::map) << raw;
    EXPECT_EQ(HomeModel::rawValue(HomeModel::View::day), QStringLiteral("day"));

    HomeBoard home;
    RhythmBoard rhythm;
    // The two boards get different dates, so a subtitle that reads the wrong board's date shows up
    // at once.
    home.asOf = QStringLiteral("2026-03-05");
    rhythm.date = QStringLiteral("2026-03-04");
    EXPECT_EQ(HomePage::subtitle(HomeModel::View::map, home, rhythm), QStringLiteral("Last 7 days to 5 Mar"));
    EXPECT_EQ(HomePage::subtitle(HomeModel::View::day, home, rhythm), QStringLiteral("4 Mar"));
    // A date that cannot be read is shown as it stands instead of being dropped.
    home.asOf = QStringLiteral("last week");
    EXPECT_EQ(HomePage::subtitle(HomeModel::View::map, home, rhythm), QStringLiteral("Last 7 days to last week"));
    // With no date the whole subtitle is empty, with no "Last 7 days to" left dangling.
    home.asOf.clear();
    rhythm.date.clear();
    EXPECT_EQ(HomePage::subtitle(HomeModel::View::map, home, rhythm), QString());
    EXPECT_EQ(HomePage::subtitle(HomeModel::View::day, home, rhythm), QString());

    EXPECT_EQ(HomeModel::question(HomeModel::View::map),
              QStringLiteral("How was my week overall, and what should I focus on?"));
    EXPECT_EQ(HomeModel::question(HomeModel::View::day),
              QStringLiteral("How does my daily rhythm look, and what is pulling it off?"));
}

TEST(HomeFrame, EmptyOnlyWhenBothBoardsAre) {
    HomeBoard unscored;
    // An area that has a usual but no score does not make the board count as filled.
    unscored.areas.push_back(area(K::Sleep, std::nullopt, 50));
    RhythmBoard rhythm;
    EXPECT_TRUE(HomeModel::isEmpty(unscored, rhythm));
    // The rhythm's date alone is enough to make the page worth showing.
    rhythm.date = QStringLiteral("2026-03-04");
    EXPECT_FALSE(HomeModel::isEmpty(unscored, rhythm));
    EXPECT_FALSE(HomeModel::isEmpty(fullBoard(), RhythmBoard{}));
}

TEST(HomeFrame, ShownAreaFallsBackToTheDefault) {
    HomeBoard board;
    // Sleep is 10 above its usual, Recovery 20 below and Mind level with it, so Recovery is the
    // clear default.
    board.areas = {area(K::Sleep, 70, 60), area(K::Recovery, 40, 60), area(K::Mind, 50, 50)};
    EXPECT_EQ(HomeModel::shownArea(board, K::Mind)->kind, K::Mind);
    // Picked but not on the board: the default area (recovery, furthest below usual).
    EXPECT_EQ(HomeModel::shownArea(board, K::Light)->kind, K::Recovery);
    EXPECT_EQ(HomeModel::shownArea(board, std::nullopt)->kind, K::Recovery);
    // With no areas there is nothing to fall back to and the result is null, even when a kind was
    // picked.
    EXPECT_EQ(HomeModel::shownArea(HomeBoard{}, K::Sleep), nullptr);
}

TEST(HomeFrame, AreaPagesAndQuestions) {
    struct Case {
        K kind;
        std::optional<Place::Kind> place;
        const char* name;
    };
    // Recovery shares the Sleep page, and Activity shares Training. Mind and Light have no page of
    // their own, which shows as no place together with an empty name.
    const Case cases[] = {
        {K::Sleep, Place::Kind::sleep, "Sleep"},        {K::Recovery, Place::Kind::sleep, "Sleep"},
        {K::Nutrition, Place::Kind::nutrition, "Nutrition"}, {K::Mind, std::nullopt, ""},
        {K::Activity, Place::Kind::training, "Training"}, {K::Training, Place::Kind::training, "Training"},
        {K::Body, Place::Kind::bmi, "BMI"},             {K::Light, std::nullopt, ""},
    };
    for (const auto& t : cases) {
        const auto place = HomeModel::areaPlace(t.kind);
        // Reduces the place to its optional kind, so that "no page" compares as an ordinary value.
        EXPECT_EQ(place ? std::optional(place->kind()) : std::nullopt, t.place) << t.name;
        EXPECT_EQ(HomeModel::areaPageName(t.kind), QString::fromLatin1(t.name));
        // A question is required for all kinds, those without a page included.
        EXPECT_FALSE(HomeModel::areaQuestion(t.kind).isEmpty());
    }
    EXPECT_EQ(HomeModel::areaQuestion(K::Body), QStringLiteral("How are my weight and body composition trending?"));
}

// ---- Brief ----

TEST(BriefSignature, JoinsIdsAndTextsInOrderAndHidesOnlyAnEqualBrief) {
    Brief brief;
    // The signature takes each line's id and its third field. The area name, the question, the
    // severity and the new mark are filled in too, so that they would show if they slipped into
    // it.
    brief.lines = {{QStringLiteral("a"), QStringLiteral("Sleep"), QStringLiteral("x"), QStringLiteral("q1"),
                    Finding::Severity::watch, true},
                   {QStringLiteral("b"), QStringLiteral("HRV"), QStringLiteral("y"), QStringLiteral("q2"),
                    Finding::Severity::info, false}};
    EXPECT_EQ(BriefCard::signature(brief), QStringLiteral("a:x|b:y"));
    Brief swapped = brief;
    // The same lines in another order give another signature, so a reordered brief is shown again
    // after the earlier one was hidden.
    std::swap(swapped.lines[0], swapped.lines[1]);
    EXPECT_EQ(BriefCard::signature(swapped), QStringLiteral("b:y|a:x"));
    EXPECT_EQ(BriefCard::signature(Brief{}), QString());

    // An empty hidden signature means nothing was hidden yet.
    EXPECT_TRUE(HomeModel::visibleBrief(brief, QString()));
    EXPECT_FALSE(HomeModel::visibleBrief(brief, QStringLiteral("a:x|b:y")));
    EXPECT_TRUE(HomeModel::visibleBrief(swapped, QStringLiteral("a:x|b:y")));
    // Severity and new marks do not enter the signature.
    Brief calmer = brief;
    calmer.lines[0].severity = Finding::Severity::info;
    calmer.lines[0].isNew = false;
    EXPECT_FALSE(HomeModel::visibleBrief(calmer, QStringLiteral("a:x|b:y")));
    // No brief at all, and a brief without lines, both stay hidden. The second one's signature is
    // empty and equals the hidden text passed here.
    EXPECT_FALSE(HomeModel::visibleBrief(std::nullopt, QString()));
    EXPECT_FALSE(HomeModel::visibleBrief(Brief{}, QString()));

    const QPalette palette;
    // Severity picks between just two inks: info takes the accent, while notice and watch share
    // the low ink.
    EXPECT_EQ(BriefCard::areaColor(Finding::Severity::info, palette), kit::Design::accent(palette));
    EXPECT_EQ(BriefCard::areaColor(Finding::Severity::notice, palette), kit::HomeColor::lowInk());
    EXPECT_EQ(BriefCard::areaColor(Finding::Severity::watch, palette), kit::HomeColor::lowInk());
}

// ---- Area panel ----

TEST(AreaPanelRules, VerdictBandsAndColours) {
    struct Case {
        std::optional<qint64> score, usual;
        const char* verdict;
        bool low;
    };
    // The band around the usual is uneven: 5 below (65 against 70) is still as usual and 6 below
    // is low, but upwards 3 is as usual and 4 already counts as above. A missing score is decided
    // first, then a missing usual, and neither of them is low.
    const Case cases[] = {
        {std::nullopt, 70, "No data", false}, {50, std::nullopt, "This week", false},
        {65, 70, "As usual", false},          {64, 70, "Below usual", true},
        {73, 70, "As usual", false},          {74, 70, "Above usual", false},
    };
    for (const auto& t : cases) {
        EXPECT_EQ(AreaPanel::verdict(t.score, t.usual), QString::fromLatin1(t.verdict));
        EXPECT_EQ(AreaPanel::isLow(t.score, t.usual), t.low) << t.verdict;
    }
    const QPalette palette;
    EXPECT_EQ(AreaPanel::verdictInk(true, palette), kit::HomeColor::lowInk());
    EXPECT_EQ(AreaPanel::verdictInk(false, palette), kit::Design::accent(palette));
    EXPECT_EQ(AreaPanel::verdictFill(true), kit::Design::withOpacity(kit::HomeColor::low(), 0.35));
}

TEST(AreaPanelRules, BarsFloorsMeansAndTones) {
    using T = AreaPanel::BarTone;
    HomeBoard::Area steps = area(K::Activity, 50, 50);
    // Fourteen days, oldest first; an empty entry is a day without a value.
    steps.days.assign(14, std::nullopt);
    steps.days[10] = 5;
    steps.days[11] = 7;
    steps.days[13] = 6;
    // Days without a value give no bar and do not enter the mean, (5 + 7 + 6) / 3 = 6, but the
    // other bars keep their index. Below the mean is Low and above it Ok, while the last day takes
    // the accent tone.
    auto b = AreaPanel::bars(steps);
    EXPECT_DOUBLE_EQ(b.mean, 6);
    EXPECT_DOUBLE_EQ(b.floor, 0);
    EXPECT_EQ(b.bars, (std::vector<AreaPanel::Bar>{{10, 5, T::Low}, {11, 7, T::Ok}, {13, 6, T::Accent}}));

    HomeBoard::Area body = area(K::Body, 50, 50);
    // The tones turn round when lower is better. The mean is 240.7 / 3 = 80.23, so 80.2 is Ok and
    // 80.9 is Low.
    body.lowerIsBetter = true;
    body.days = {80.2, 80.9, 79.6};
    b = AreaPanel::bars(body);
    // The floor is the smallest value less 1, 79.6 - 1, and not 0: on a scale from 0, days this
    // close together would look the same height.
    EXPECT_NEAR(b.floor, 78.6, 1e-9);
    EXPECT_EQ(b.bars[0].tone, T::Ok);  // below the mean, lower is better
    EXPECT_EQ(b.bars[1].tone, T::Low); // above the mean
    EXPECT_EQ(b.bars[2].tone, T::Accent);
    body.days = {72.0};
    EXPECT_DOUBLE_EQ(AreaPanel::bars(body).floor, 71.0);

    // An all-zero strip still gets a scale.
    HomeBoard::Area zero = area(K::Mind, 50, 50);
    zero.days.assign(14, 0.0);
    // The upper end is raised to 1 so that the scale has a span to divide by; the zero days still
    // count as 14 bars.
    b = AreaPanel::bars(zero);
    EXPECT_DOUBLE_EQ(b.lower, 0);
    EXPECT_DOUBLE_EQ(b.upper, 1);
    EXPECT_EQ(b.bars.size(), 14u);
    EXPECT_TRUE(AreaPanel::bars(area(K::Mind, 50, 50)).bars.empty());
}

TEST(AreaPanelRules, TipsDateEachBarOrCountDaysBack) {
    HomeBoard::Area sleep = area(K::Sleep, 50, 50);
    sleep.unit = QStringLiteral("h");
    sleep.days.assign(14, std::nullopt);
    // Two neighbouring days with values, the last being the board's own date, so index 12 is the
    // day before it.
    sleep.days[12] = 7.0;
    sleep.days[13] = 8.04;
    const QPalette palette;
    auto tips = AreaPanel::tips(sleep, QStringLiteral("2026-03-05"), palette);
    ASSERT_EQ(tips.size(), 2u);
    EXPECT_EQ(tips[1].id, QStringLiteral("13"));
    // The expected title is built with the system's locale, since day and month names differ
    // between machines.
    EXPECT_EQ(tips[1].title, QLocale::system().toString(QDate(2026, 3, 5), QStringLiteral("ddd d MMM")));
    EXPECT_EQ(tips[0].title, QLocale::system().toString(QDate(2026, 3, 4), QStringLiteral("ddd d MMM")));
    // Values are rounded to one decimal and lose a trailing zero: 8.04 reads "8 h". The usual line
    // is the mean of the strip, (7 + 8.04) / 2 = 7.52, and not the usual score of 50.
    EXPECT_EQ(tips[1].lines, (QStringList{QStringLiteral("8 h"), QStringLiteral("Usual 7.5 h")}));
    // When the board's date cannot be read, the titles count back from the last slot: 13 - 13 = 0
    // and 13 - 12 = 1.
    tips = AreaPanel::tips(sleep, QStringLiteral("soon"), palette);
    EXPECT_EQ(tips[1].title, QStringLiteral("0 days back"));
    EXPECT_EQ(tips[0].title, QStringLiteral("1 days back"));

    const auto spec = AreaPanel::chartSpec(sleep, palette);
    // Bars are centred on the whole numbers 0 to 13, so half a slot at either end keeps the outer
    // bars uncut. The range spans all 14 days even though just two have a bar.
    EXPECT_EQ(spec.x, kit::Scale(kit::LinearScale{-0.5, 13.5}));
    EXPECT_FALSE(spec.xAxis.visible);
    EXPECT_FALSE(spec.yAxis.visible);
    ASSERT_EQ(spec.marks.size(), 2u);
    // The last mark must be a bar: std::get throws if the variant holds another kind.
    EXPECT_EQ(std::get<kit::BarMark>(spec.marks[1]).color, kit::Design::accent(palette));
}

// ---- Opposite sides ----

TEST(OppositeSidesRules, GapLeanStrengthAndMarker) {
    HomeBoard board;
    // Mind is on the board without a score and Body is not on it, the two ways in which a side can
    // be missing.
    board.areas = {area(K::Sleep, 60, 50), area(K::Activity, 70, 50), area(K::Mind, std::nullopt, 50),
                   area(K::Light, 90, 50)};
    const HomeBoard::Pair sleepActivity{K::Sleep, K::Activity, QStringLiteral("n")};
    // The gap is the second side less the first, 70 - 60, so a positive gap leans towards the
    // second. If either side has no score the gap is 0, which puts the marker in the middle.
    EXPECT_EQ(OppositeSides::gap(board, sleepActivity), 10);
    EXPECT_EQ(OppositeSides::gap(board, {K::Mind, K::Light, {}}), 0);
    EXPECT_EQ(OppositeSides::gap(board, {K::Body, K::Light, {}}), 0);
    struct Case {
        qint64 gap;
        double x;
        bool strong;
    };
    // On a width of 240 the marker moves 3.36 per point from the middle: 10 gives 120 + 33.6 =
    // 153.6. It stops 12 short of either end, so 33, which would reach 230.88, is held at 228. A
    // lean is strong from 16 on, in either direction.
    const Case cases[] = {{0, 120, false},    {10, 153.6, false}, {15, 170.4, false}, {16, 173.76, true},
                          {-16, 66.24, true}, {32, 227.52, true}, {33, 228, true},    {40, 228, true},
                          {-33, 12, true},    {-40, 12, true}};
    for (const auto& t : cases) {
        EXPECT_NEAR(OppositeSides::markerX(t.gap, 240), t.x, 1e-9) << t.gap;
        EXPECT_EQ(OppositeSides::strong(t.gap), t.strong) << t.gap;
    }
    // A missing score is written as a dash, so the row keeps its shape, and the pair's note
    // follows the full stop.
    EXPECT_EQ(OppositeSides::rowText(board, {K::Mind, K::Light, QStringLiteral("Pull.")}),
              QStringLiteral("Mind \u2013, 90 Light. Pull."));
}

// ---- Report cards ----

namespace {

// A run over the week of 3 to 9 March with no document and no facts; tests that read blocks add
// both.
ReportRun run(ReportRun::Status status) {
    ReportRun r;
    r.id = QStringLiteral("run-1");
    r.routineName = QStringLiteral("Morning brief");
    r.status = status;
    r.from = QStringLiteral("2026-03-03");
    r.to = QStringLiteral("2026-03-09");
    return r;
}

// Wraps the blocks in the outer object a report document needs, with its schema name.
QString tilesDocument(const QJsonArray& blocks) {
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("schema"), QStringLiteral("app.vitrel.report.v1")},
                                                       {QStringLiteral("blocks"), blocks}})
                                 .toJson());
}

} // namespace

TEST(ReportCardRules, QuietLinesBadgesAndTopLine) {
    ReportRun thin = run(ReportRun::Status::insufficientData);
    // Three nights out of the five needed, which gives the counts and the unit in the quiet line.
    thin.gate.coverage = {3, 5, QStringLiteral("nights"), {}};
    EXPECT_TRUE(ReportCards::isQuiet(thin));
    EXPECT_EQ(ReportCards::quietLine(thin), QStringLiteral("Not enough data yet: 3 of 5 nights."));
    // The run was not marked as seen, yet shows no badge, because a quiet run has nothing to open.
    EXPECT_FALSE(ReportCards::showsBadge(thin));
    const ReportRun stable = run(ReportRun::Status::stable);
    EXPECT_EQ(ReportCards::quietLine(stable), QStringLiteral("Morning brief Nothing new to act on."));
    // The three statuses that show a full card, a failed generation among them. Their badge goes
    // away once the run is seen.
    for (auto s : {ReportRun::Status::ready, ReportRun::Status::fromTemplate, ReportRun::Status::generationFailed}) {
        ReportRun full = run(s);
        EXPECT_FALSE(ReportCards::isQuiet(full));
        EXPECT_TRUE(ReportCards::showsBadge(full));
        full.seen = true;
        EXPECT_FALSE(ReportCards::showsBadge(full));
    }
    // Both days fall in one month, so the month is written once, after the range.
    EXPECT_EQ(ReportCards::topLine(stable), QStringLiteral("MORNING BRIEF \u00b7 3\u20139 MAR"));
}

TEST(ReportCardRules, TileTexts) {
    // Without a change the value is the large text and the label stands alone. With one, as in the
    // next tile, the change becomes the large text and the value moves down beside the label.
    HydratedBlock::Tile plain{QStringLiteral("Sleep"), QStringLiteral("7 h 10"), std::nullopt, {}};
    EXPECT_EQ(ReportCards::tileTexts(plain), std::make_pair(QStringLiteral("7 h 10"), QStringLiteral("Sleep")));
    HydratedBlock::Tile moved{QStringLiteral("HRV"), QStringLiteral("48 ms"), QStringLiteral("+4 ms"), {}};
    EXPECT_EQ(ReportCards::tileTexts(moved), std::make_pair(QStringLiteral("+4 ms"), QStringLiteral("HRV 48 ms")));
    // No readable document: no number.
    ReportRun broken = run(ReportRun::Status::ready);
    // Text that is not JSON leads to no tile, and the headline falls back to the routine's name.
    broken.reportJSON = QStringLiteral("{not json");
    EXPECT_FALSE(ReportCards::firstTile(broken));
    EXPECT_EQ(broken.headline(), QStringLiteral("Morning brief"));

    // The run's own document, filled from its own registry.
    ReportRun ready = run(ReportRun::Status::ready);
    // The document holds no numbers, just references: {{s}} in the headline, and value_ref and
    // delta_ref in the tile. Each is looked up by id among the run's facts, and the fact's display
    // text takes its place.
    ready.reportJSON = tilesDocument(QJsonArray{
        QJsonObject{{QStringLiteral("type"), QStringLiteral("headline")},
                    {QStringLiteral("text"), QStringLiteral("Slept {{s}}")},
                    {QStringLiteral("tone"), QStringLiteral("neutral")}},
        QJsonObject{{QStringLiteral("type"), QStringLiteral("metric_tiles")},
                    {QStringLiteral("tiles"), QJsonArray{QJsonObject{{QStringLiteral("label"), QStringLiteral("Sleep")},
                                                                     {QStringLiteral("value_ref"), QStringLiteral("s")},
                                                                     {QStringLiteral("delta_ref"), QStringLiteral("d")}}}}}});
    ReportFact s;
    s.id = QStringLiteral("s");
    s.display = QStringLiteral("7 h 10");
    ReportFact d;
    d.id = QStringLiteral("d");
    d.display = QStringLiteral("+20 min");
    ready.input.registry.facts = {s, d};
    // Checked first, so that a document that did not read is reported as such and not as a wrong
    // headline.
    ASSERT_TRUE(ready.blocks()) << "document did not read";
    EXPECT_EQ(ready.headline(), QStringLiteral("Slept 7 h 10"));
    const auto tile = ReportCards::firstTile(ready);
    ASSERT_TRUE(tile);
    EXPECT_EQ(ReportCards::tileTexts(*tile), std::make_pair(QStringLiteral("+20 min"), QStringLiteral("Sleep 7 h 10")));
}

// ---- Symbols of the page ----

TEST(HomeSymbols, ThePageSymbolsAreDrawnInsideTheGrid) {
    for (const char* name : {"octagon", "clock", "sparkles", "xmark", "circle.hexagongrid"}) {
        QPainterPath path;
        ASSERT_TRUE(kit::symbolShape(QString::fromLatin1(name), path)) << name;
        // Symbols are drawn on a 32 by 32 grid. A path with no points fails here as well, since Qt
        // never counts a null rectangle as contained.
        EXPECT_TRUE(QRectF(0, 0, 32, 32).contains(path.boundingRect())) << name;
    }
}
