/*
 * Builds the VO2max page as a column of cards from one reading taken from Vo2Model. The
 * constructor wires the model's change signal to a scheduled build and then builds once itself;
 * build() asks for the reading, stops if it has no latest value, and otherwise passes it to one
 * helper per section. The comparison is optional and decides which sections appear: with it come
 * the benchmark, milestone and longevity parts, without it a card asking for the profile. Wording
 * and thresholds come from Vo2Rules, so the helpers here mainly choose layout, fonts and colours.
 * The object names they set identify the parts of the page.
 */
#include "app/pages/vo2/Vo2Page.h"

#include "app/kit/chart/ExpandableChart.h"
#include "app/kit/ink/InkOnFill.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Tone.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/reader/ButtonFaces.h"
#include "app/kit/widgets/CapsuleLabel.h"
#include "app/kit/widgets/Card.h"
#include "app/kit/widgets/CardTitle.h"
#include "app/kit/widgets/Divider.h"
#include "app/kit/widgets/Labels.h"
#include "app/kit/widgets/Panel.h"
#include "app/model/AppModel.h"
#include "app/model/Place.h"
#include "app/pages/vo2/DistributionScale.h"
#include "app/pages/vo2/Vo2Chart.h"
#include "app/pages/vo2/Vo2Rules.h"
#include "common/Numbers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace vitrel {

namespace {

// One change cell of the hero on its faint white panel.
class DeltaCell : public QWidget, public kit::InkOnFill::Holder {
public:
    // The value's text and colour are both derived from the same delta, once, at construction; new
    // figures need a new cell. The accessible name joins the two labels, so the figure is read out
    // together with its period.
    DeltaCell(const QString& label, std::optional<double> delta, const QPalette& palette, QWidget* parent)
        : QWidget(parent) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 9, 12, 9);
        column->setSpacing(2);
        column->addWidget(kit::colored(kit::textLabel(label, kit::textFont(kit::TextStyle::Caption), this),
                                       kit::Design::white(0.6)));
        auto* value =
            kit::colored(kit::textLabel(Vo2Rules::deltaText(delta),
                                        kit::textFont(kit::TextStyle::Title3, QFont::DemiBold), this),
                         color(Vo2Rules::deltaTone(delta), palette));
        value->setObjectName(QStringLiteral("vo2DeltaValue"));
        column->addWidget(value);
        setAccessibleName(label + QStringLiteral(": ") + value->text());
    }

    // Fixed whites and a fixed orange work here because the hero's ground is the same green in
    // light and dark; only the lime is taken from the palette. A missing change is fainter than a
    // flat one, 0.45 against 0.88, so that no data does not look like no change.
    static QColor color(Vo2Rules::DeltaTone tone, const QPalette& palette) {
        switch (tone) {
        case Vo2Rules::DeltaTone::Missing:
            return kit::Design::white(0.45);
        case Vo2Rules::DeltaTone::Flat:
            return kit::Design::white(0.88);
        case Vo2Rules::DeltaTone::Up:
            return kit::Theme::lime(palette);
        case Vo2Rules::DeltaTone::Down:
            return QColor::fromRgbF(0.95f, 0.65f, 0.35f);
        }
        // The switch has no default, so a compiler can warn about a tone added without a case.
        // This return covers a value outside the named tones.
        return kit::Design::white(0.88);
    }

    // Its words lie on its faint white, laid over the hero.
    QColor groundAt(const QPointF&) const override { return fill(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        p.fillPath(shape, fill());
    }

private:
    // Shared by paintEvent and groundAt, so the ground reported for the words is the one that is
    // painted.
    static QColor fill() { return kit::Design::white(0.09); }
};

// A filled bar of `fraction` (0 ... 1) over a faint track.
class ProgressBar : public QWidget {
public:
    // The fraction is clamped before it is stored, so the property, the accessible name and the
    // painted width agree: 1.2 becomes 1 and reads as 100%, and 0.456 reads as 46%.
    ProgressBar(double fraction, QWidget* parent)
        : QWidget(parent), m_fraction(std::clamp(fraction, 0.0, 1.0)) {
        setObjectName(QStringLiteral("vo2Progress"));
        setProperty("fraction", m_fraction);
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(QString::number(qRound(m_fraction * 100)) + QStringLiteral("%"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The track is painted at full width first and the bar over it from the left: 0.5 on a
        // track 300 wide fills 150.
        const QRectF track(rect());
        QPainterPath back;
        back.addRoundedRect(track, 3, 3);
        p.fillPath(back, kit::Design::withOpacity(kit::Design::primary(palette()), 0.1));
        // At zero only the track is left, with no empty rounded shape to fill.
        if (m_fraction <= 0) return;
        QPainterPath bar;
        bar.addRoundedRect(QRectF(track.left(), track.top(), track.width() * m_fraction, track.height()), 3,
                           3);
        p.fillPath(bar, kit::Design::accent(palette()));
    }

private:
    double m_fraction;
};

// A dot of the colour and a caption: one entry of the chart's legend.
QWidget* legend(const QString& label, const QColor& color, QWidget* parent) {
    auto* entry = new QWidget(parent);
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    auto* dot = new QLabel(entry);
    // Sixteen device pixels at a ratio of 2 make a dot of 8 by 8 logical units, which is why the
    // ellipse below is drawn at 8 and not at 16.
    QPixmap pixmap(8 * 2, 8 * 2);
    pixmap.setDevicePixelRatio(2);
    // A new pixmap has undefined content, so it has to be cleared before the ellipse is drawn, or
    // the corners could show leftovers.
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the label; a pixmap
        // should not be copied while it is still being painted on.
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(0, 0, 8, 8));
    }
    dot->setPixmap(pixmap);
    row->addWidget(dot);
    row->addWidget(kit::toned(kit::textLabel(label, kit::textFont(kit::TextStyle::Caption), entry),
                              kit::Tone::Secondary));
    return entry;
}

// One titled paragraph of the method section. The row owns both labels and has no margins of its
// own, so the spacing between rows is left to the layout that holds them.
QWidget* methodRow(const QString& title, const QString& body, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(
        kit::toned(kit::textLabel(title, kit::textFont(kit::TextStyle::Caption, QFont::DemiBold), row),
                   kit::Tone::Primary));
    column->addWidget(kit::toned(kit::textLabel(body, kit::textFont(kit::TextStyle::Callout), row, true),
                                 kit::Tone::Secondary));
    return row;
}

} // namespace

// The base class is constructed before m_model and m_vo2, so it gets only fixed texts: the page's
// key, its title and what to say when there is no reading yet.
Vo2Page::Vo2Page(AppModel& model, QWidget* parent)
    : kit::HealthPage(
          QStringLiteral("vo2"), QStringLiteral("VO\u2082max"),
          {QStringLiteral("heart.text.square"), QStringLiteral("No VO\u2082max yet"),
           QStringLiteral("Apple Watch estimates VO\u2082max from outdoor walks, runs, and hikes. Readings "
                          "arrive with the next send from the iPhone.")},
          parent),
      m_model(model), m_vo2(model.feature<Vo2Model>()) {
    // Later changes go through scheduleBuild and not straight to rebuild. With this page as
    // receiver or context, both connections end when the page is destroyed.
    connect(&m_model, &AppModel::boardInputsChanged, this, &Vo2Page::scheduleBuild);
    connect(this, &kit::HealthPage::openCorpusFile, this, [this] { m_model.setShowImporter(true); });
    // The first build has to wait until here, because build() reads m_vo2, which is not yet set
    // while the base constructor runs.
    rebuild();
}

bool Vo2Page::build(QVBoxLayout* column) {
    // A local snapshot shared by all the sections, so their figures agree with each other. It is
    // gone when build() returns, so a helper must copy whatever its widgets keep and must not
    // store a reference to it.
    const Vo2Model::Reading reading = m_vo2.reading();
    const auto latest = reading.latest();
    // Returns before anything is added to the column, so a false result leaves it untouched.
    if (!latest) return false;
    // Most helpers create their widget without a parent; adding it to the column hands it to the
    // widget that the column lays out.
    column->addWidget(hero(reading, *latest));
    column->addWidget(trendCard(reading));
    if (const auto& cmp = reading.comparison) {
        column->addWidget(benchmark(*cmp));
        column->addWidget(milestoneRow(*cmp));
    } else {
        // Takes the place of both the benchmark and the milestone row. The highlights below need
        // only the readings and the trend, so they appear in either case.
        column->addWidget(profileMissing());
    }
    column->addWidget(highlights(reading));
    if (reading.comparison) column->addWidget(longevity(*reading.comparison));
    column->addWidget(method());
    return true;
}

// Stacks the source and date line, the large value, the category with its peer phrase if there is
// a comparison, and last either the changes or the trend's sentence. The texts use white at
// several opacities, or lime, and not the kit's tones, since the ground stays dark green in a
// light palette too.
QWidget* Vo2Page::hero(const Vo2Model::Reading& reading, const MetricPoint& latest) {
    const QPalette& pal = palette();
    const QColor lime = kit::Theme::lime(pal);
    // The hero's ground: one diagonal green in light and dark alike.
    auto* hero = new kit::Panel(QColor::fromRgbF(0.06f, 0.24f, 0.15f), QColor::fromRgbF(0.12f, 0.42f, 0.25f),
                                18, nullptr);
    hero->setObjectName(QStringLiteral("vo2Hero"));
    auto* stack = new QVBoxLayout(hero);
    stack->setContentsMargins(22, 22, 22, 22);
    stack->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(new kit::CapsuleLabel(
        QStringLiteral("APPLE WATCH ESTIMATE"), kit::displayFont(10, QFont::Bold),
        {lime, kit::Design::withOpacity(lime, 0.14), kit::Design::withOpacity(lime, 0.35), 8, 3}, hero));
    auto* when = kit::colored(
        kit::textLabel(Vo2Rules::latestLine(latest), kit::textFont(kit::TextStyle::Caption), hero),
        kit::Design::white(0.65));
    when->setObjectName(QStringLiteral("vo2Latest"));
    top->addWidget(when);
    top->addStretch(1);
    stack->addLayout(top);
    stack->addSpacing(12);

    auto* values = new QHBoxLayout;
    values->setSpacing(8);
    auto* value =
        kit::colored(kit::textLabel(fixed(latest.value, 1), kit::displayFont(56, QFont::DemiBold), hero),
                     kit::Design::white(1));
    value->setObjectName(QStringLiteral("vo2Value"));
    auto* unit =
        kit::colored(kit::textLabel(QStringLiteral("mL/kg/min"), kit::textFont(kit::TextStyle::Title3), hero),
                     kit::Design::white(0.75));
    values->addWidget(value, 0, Qt::AlignBottom);
    values->addWidget(unit, 0, Qt::AlignBottom);
    // Bottom alignment lines up the label boxes, not the letters: the 56 point size figure has a
    // deeper descent than its unit, so the baselines have to be matched separately.
    kit::lineUpBaselines({value, unit});
    values->addStretch(1);
    stack->addLayout(values);

    // Without a comparison there is neither a category nor a peer group to name, so both lines and
    // their spacing are left out.
    if (const auto& cmp = reading.comparison) {
        stack->addSpacing(2);
        auto* category = kit::colored(
            kit::textLabel(cmp->category, kit::textFont(kit::TextStyle::Title2, QFont::DemiBold), hero),
            lime);
        category->setObjectName(QStringLiteral("vo2Category"));
        stack->addWidget(category);
        auto* peers =
            kit::colored(kit::textLabel(cmp->peerPhrase(), kit::textFont(kit::TextStyle::Callout), hero),
                         kit::Design::white(0.8));
        peers->setObjectName(QStringLiteral("vo2Peers"));
        stack->addWidget(peers);
    }

    const Fitness::Trend& trend = reading.trend;
    // A stale trend shows its sentence in place of the three change cells. The trend card shows
    // the same sentence, stale or not.
    if (trend.stale) {
        stack->addSpacing(12);
        auto* paused =
            kit::colored(kit::textLabel(trend.sentence, kit::textFont(kit::TextStyle::Callout), hero, true),
                         kit::Design::white(0.8));
        paused->setObjectName(QStringLiteral("vo2Paused"));
        stack->addWidget(paused);
    } else {
        stack->addSpacing(16);
        auto* cells = new QHBoxLayout;
        cells->setSpacing(8);
        // Each entry holds the caption, the optional change and the object name. The tuple stores
        // the names as plain character pointers, so the three entries share one type although the
        // names differ in length. A missing change still gets its cell, which keeps the row at
        // three equal columns.
        for (const auto& [label, delta, name] :
             {std::tuple{QStringLiteral("7 days"), trend.delta7, "vo2Delta7"},
              std::tuple{QStringLiteral("30 days"), trend.delta30, "vo2Delta30"},
              std::tuple{QStringLiteral("90 days"), trend.delta90, "vo2Delta90"}}) {
            auto* cell = new DeltaCell(label, delta, pal, hero);
            cell->setObjectName(QLatin1String(name));
            cells->addWidget(cell, 1);
        }
        stack->addLayout(cells);
    }
    return hero;
}

// The title with the count, the sentence and the caution are shown for any number of readings;
// only the chart, its legend and the line below them depend on the count.
QWidget* Vo2Page::trendCard(const Vo2Model::Reading& reading) {
    const QPalette& pal = palette();
    auto* c = kit::Card::stack(QStringLiteral("vo2TrendCard"), 12, nullptr);
    QVBoxLayout* stack = c->content();
    auto* title =
        new kit::CardTitle(QStringLiteral("Trend"),
                           QString::number(qint64(reading.points.size())) + QStringLiteral(" readings"), c);
    title->setObjectName(QStringLiteral("vo2TrendTitle"));
    stack->addWidget(title);
    // A trend line needs two points, so with a single reading the chart and the legend that
    // explains it are both left out.
    if (reading.points.size() >= 2) {
        // The chart is handed over as finished values, with colours already taken from the current
        // palette. Another palette reaches those marks only through a new build.
        auto* chart = kit::expandableChart(QStringLiteral("VO\u2082max trend"), Vo2Chart::kHeight,
                                           Vo2Chart::trend(reading.points, reading.trend, pal),
                                           QStringLiteral("vo2TrendChart"), c);
        chart->setObjectName(QStringLiteral("vo2TrendBox"));
        stack->addWidget(chart);
        auto* legends = new QHBoxLayout;
        legends->setSpacing(14);
        // The first dot uses secondary at 0.55, the look of the earlier readings in
        // Vo2Chart::trend, and must change along with it. The last one uses accent at 0.3, while
        // the band itself is drawn at 0.13.
        legends->addWidget(legend(QStringLiteral("Reading"),
                                  kit::Design::withOpacity(kit::Design::secondary(pal), 0.55), c));
        legends->addWidget(legend(QStringLiteral("Trend"), kit::Design::accent(pal), c));
        legends->addWidget(legend(QStringLiteral("Normal variation"),
                                  kit::Design::withOpacity(kit::Design::accent(pal), 0.3), c));
        legends->addStretch(1);
        stack->addLayout(legends);
        stack->addWidget(kit::hairline(c));
    }
    auto* sentence =
        kit::toned(kit::textLabel(reading.trend.sentence,
                                  kit::textFont(kit::TextStyle::Callout, QFont::Medium), c, true),
                   kit::Tone::Primary);
    sentence->setObjectName(QStringLiteral("vo2TrendSentence"));
    stack->addWidget(sentence);
    auto* caution = kit::toned(kit::textLabel(kCaution, kit::textFont(kit::TextStyle::Caption), c, true),
                               kit::Tone::Secondary);
    caution->setObjectName(QStringLiteral("vo2Caution"));
    stack->addWidget(caution);
    return c;
}

// Places the scale above the distance to the median. The scale keeps its own copy of the
// comparison, so it can repaint after the reading that build() took is gone.
QWidget* Vo2Page::benchmark(const Fitness::Comparison& cmp) {
    const QPalette& pal = palette();
    auto* c = kit::Card::stack(QStringLiteral("vo2Benchmark"), 14, nullptr);
    QVBoxLayout* stack = c->content();
    auto* title = new kit::CardTitle(Vo2Rules::benchmarkTitle(cmp), std::nullopt, c);
    title->setObjectName(QStringLiteral("vo2BenchmarkTitle"));
    stack->addWidget(title);
    stack->addWidget(new DistributionScale(cmp, c));
    stack->addWidget(kit::hairline(c));
    const Vo2Rules::MedianGap gap = Vo2Rules::medianGap(cmp);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // The figure's colour follows gap.above and not the text's sign, so the figure, the sentence
    // and the colour come from one result of medianGap.
    auto* figure =
        kit::colored(kit::textLabel(gap.figure, kit::textFont(kit::TextStyle::Title2, QFont::DemiBold), c),
                     gap.above ? kit::Design::accent(pal) : kit::warningOrange(pal));
    figure->setObjectName(QStringLiteral("vo2MedianGap"));
    auto* sentence = kit::toned(kit::textLabel(gap.sentence, kit::textFont(kit::TextStyle::Body), c, true),
                                kit::Tone::Secondary);
    sentence->setObjectName(QStringLiteral("vo2MedianSentence"));
    row->addWidget(figure, 0, Qt::AlignBottom);
    // The sentence takes the spare width and the figure keeps its own. Their fonts differ in size,
    // so bottom alignment alone would leave the baselines apart.
    row->addWidget(sentence, 1, Qt::AlignBottom);
    kit::lineUpBaselines({figure, sentence});
    stack->addLayout(row);
    stack->addWidget(kit::toned(
        kit::textLabel(QStringLiteral("Compared against the FRIEND population: apparently healthy adults "
                                      "who completed a maximal treadmill test."),
                       kit::textFont(kit::TextStyle::Caption), c, true),
        kit::Tone::Secondary));
    return c;
}

// Holds up to two cards side by side. Both have a stretch of 1, so they share the width; when
// there is no next category, the fitness age card has the row to itself.
QWidget* Vo2Page::milestoneRow(const Fitness::Comparison& cmp) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("vo2MilestoneRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    if (const auto& next = cmp.next) {
        auto* c = kit::Card::stack(QStringLiteral("vo2Milestone"), 10, row);
        QVBoxLayout* stack = c->content();
        stack->addWidget(new kit::CardTitle(QStringLiteral("Next milestone"), std::nullopt, c));
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        // The large figure is the value to reach, and the line below gives the distance to it:
        // with 45.0 needed and a gap of 2.3 the card shows 45.0 and then "2.3 more than your
        // current value."
        auto* needed =
            kit::toned(kit::textLabel(fixed(next->needed, 1), kit::displayFont(30, QFont::DemiBold), c),
                       kit::Tone::Primary);
        needed->setObjectName(QStringLiteral("vo2Needed"));
        auto* unit = kit::toned(kit::textLabel(QStringLiteral("mL/kg/min \u00B7 ") + next->label,
                                               kit::textFont(kit::TextStyle::Body), c),
                                kit::Tone::Secondary);
        line->addWidget(needed, 0, Qt::AlignBottom);
        line->addWidget(unit, 1, Qt::AlignBottom);
        kit::lineUpBaselines({needed, unit});
        stack->addLayout(line);
        auto* gap =
            kit::toned(kit::textLabel(fixed(next->gap, 1) + QStringLiteral(" more than your current value."),
                                      kit::textFont(kit::TextStyle::Callout), c, true),
                       kit::Tone::Primary);
        gap->setObjectName(QStringLiteral("vo2Gap"));
        stack->addWidget(gap);
        // The bar clamps what milestoneProgress returns, so a result outside 0 to 1 cannot paint
        // past the track.
        stack->addWidget(new ProgressBar(Vo2Model::milestoneProgress(cmp), c));
        // These captions name the two ends of the bar: the present category on the left and the
        // next one on the right, held apart by the stretch.
        auto* ends = new QHBoxLayout;
        ends->addWidget(kit::toned(kit::textLabel(cmp.category, kit::textFont(kit::TextStyle::Caption), c),
                                   kit::Tone::Secondary));
        ends->addStretch(1);
        ends->addWidget(kit::toned(kit::textLabel(next->label, kit::textFont(kit::TextStyle::Caption), c),
                                   kit::Tone::Secondary));
        stack->addLayout(ends);
        // The cards in this row can be given more height than they need; the stretch takes up the
        // rest and keeps the contents at the top. The fitness age card does the same.
        stack->addStretch(1);
        layout->addWidget(c, 1);
    }
    // Created without a parent; the layout already belongs to the row, so adding the card makes
    // the row its owner.
    layout->addWidget(fitnessAgeCard(cmp), 1);
    return row;
}

QWidget* Vo2Page::fitnessAgeCard(const Fitness::Comparison& cmp) {
    auto* c = kit::Card::stack(QStringLiteral("vo2FitnessAge"), 10, nullptr);
    QVBoxLayout* stack = c->content();
    stack->addWidget(new kit::CardTitle(QStringLiteral("Fitness age"), std::nullopt, c));
    // The figure, the words beside it and the note come from one call, so they describe the same
    // case and should be changed together in Vo2Rules.
    const Vo2Rules::FitnessAgeText text = Vo2Rules::fitnessAge(cmp);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    auto* figure =
        kit::toned(kit::textLabel(text.figure, kit::displayFont(30, QFont::DemiBold), c), kit::Tone::Primary);
    figure->setObjectName(QStringLiteral("vo2FitnessAgeFigure"));
    auto* words =
        kit::toned(kit::textLabel(text.words, kit::textFont(kit::TextStyle::Body), c), kit::Tone::Secondary);
    words->setObjectName(QStringLiteral("vo2FitnessAgeWords"));
    line->addWidget(figure, 0, Qt::AlignBottom);
    line->addWidget(words, 1, Qt::AlignBottom);
    kit::lineUpBaselines({figure, words});
    stack->addLayout(line);
    auto* note = kit::toned(kit::textLabel(text.note, kit::textFont(kit::TextStyle::Callout), c, true),
                            kit::Tone::Secondary);
    note->setObjectName(QStringLiteral("vo2FitnessAgeNote"));
    stack->addWidget(note);
    stack->addStretch(1);
    return c;
}

// One small card per tile, in the order Vo2Rules::tiles returns them. It needs no comparison, so
// the row also appears while the profile is incomplete.
QWidget* Vo2Page::highlights(const Vo2Model::Reading& reading) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("vo2Highlights"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    int index = 0;
    for (const Vo2Rules::Tile& tile : Vo2Rules::tiles(reading.points, reading.trend)) {
        // The running index makes the card names unique, starting at vo2Tile0. The labels inside
        // use the same two names in each tile, so a lookup has to start from the card.
        auto* c = kit::Card::stack(QStringLiteral("vo2Tile%1").arg(index++), 3, row);
        QVBoxLayout* stack = c->content();
        stack->addWidget(kit::toned(kit::textLabel(tile.title, kit::textFont(kit::TextStyle::Caption), c),
                                    kit::Tone::Secondary));
        auto* value =
            kit::toned(kit::textLabel(tile.value, kit::textFont(kit::TextStyle::Title2, QFont::DemiBold), c),
                       kit::Tone::Primary);
        value->setObjectName(QStringLiteral("tileValue"));
        stack->addWidget(value);
        auto* detail = kit::toned(kit::textLabel(tile.detail, kit::textFont(kit::TextStyle::Caption), c),
                                  kit::Tone::Secondary);
        detail->setObjectName(QStringLiteral("tileDetail"));
        stack->addWidget(detail);
        // With a vertical alignment a tile keeps its preferred height and is centred, where a
        // plain add would stretch it to the row's height. The width is still shared equally.
        layout->addWidget(c, 1, Qt::AlignVCenter);
    }
    return row;
}

// Needs a comparison, so build() calls it only when there is one. The first line depends on that
// comparison; the paragraph below it is the same for all readers.
QWidget* Vo2Page::longevity(const Fitness::Comparison& cmp) {
    auto* c = kit::Card::stack(QStringLiteral("vo2Longevity"), 8, nullptr);
    QVBoxLayout* stack = c->content();
    stack->addWidget(new kit::CardTitle(QStringLiteral("Longevity context"), std::nullopt, c));
    auto* line = kit::toned(
        kit::textLabel(Vo2Rules::longevityLine(cmp), kit::textFont(kit::TextStyle::Headline), c, true),
        kit::Tone::Primary);
    line->setObjectName(QStringLiteral("vo2LongevityLine"));
    stack->addWidget(line);
    stack->addWidget(kit::toned(
        kit::textLabel(QStringLiteral("Higher cardiorespiratory fitness was associated with lower "
                                      "long-term mortality in large population studies. This does not "
                                      "predict your own health outcome."),
                       kit::textFont(kit::TextStyle::Body), c, true),
        kit::Tone::Secondary));
    return c;
}

// Shown when the reading has no comparison. It uses no data, only the fixed instructions for
// supplying the missing profile.
QWidget* Vo2Page::profileMissing() {
    auto* c = kit::Card::stack(QStringLiteral("vo2ProfileMissing"), 6, nullptr);
    QVBoxLayout* stack = c->content();
    stack->addWidget(new kit::CardTitle(QStringLiteral("Compare with your age group"), std::nullopt, c));
    stack->addWidget(kit::toned(
        kit::textLabel(QStringLiteral("The reference needs your birth date and biological sex. Add them "
                                      "in the iPhone app's profile, then send again from Settings "
                                      "\u2192 Mac."),
                       kit::textFont(kit::TextStyle::Body), c, true),
        kit::Tone::Secondary));
    return c;
}

// A card whose explanation folds away under a button. It starts closed, and because build()
// creates it anew, a section the user had opened is closed again after a rebuild.
QWidget* Vo2Page::method() {
    auto* c = kit::Card::stack(QStringLiteral("vo2Method"), 0, nullptr);
    QVBoxLayout* stack = c->content();
    auto* toggle = new QToolButton(c);
    toggle->setObjectName(QStringLiteral("vo2MethodToggle"));
    toggle->setText(QStringLiteral("How this is calculated"));
    toggle->setFont(kit::textFont(kit::TextStyle::Callout, QFont::Medium));
    // A disclosure, not a switch: no pressed look while open.
    toggle->setAutoRaise(true);
    // The open state lives in this property, since the button is not checkable. The arrow, the
    // body's visibility and the disclosure name must follow it, here at the start and in the click
    // handler.
    toggle->setProperty("open", false);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setArrowType(Qt::RightArrow);
    toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    kit::nameDisclosure(toggle, false);
    stack->addWidget(toggle);
    auto* body = new QWidget(c);
    body->setObjectName(QStringLiteral("vo2MethodBody"));
    auto* rows = new QVBoxLayout(body);
    // The card's own spacing is 0, so the gap under the button is the body's top margin. It
    // disappears with the body, and the closed card has no empty strip.
    rows->setContentsMargins(0, 8, 0, 0);
    rows->setSpacing(10);
    const std::pair<QString, QString> entries[] = {
        {QStringLiteral("Reference"),
         QStringLiteral(
             "FRIEND registry: 7,783 apparently healthy adults aged 20\u201379, maximal treadmill test. "
             "Percentiles 5\u201395 by sex and age decade, blended to your exact age.")},
        {QStringLiteral("Citation"), Fitness::citation()},
        {QStringLiteral("Categories"),
         QStringLiteral(
             "ACSM bands over those percentiles: Very poor <10, Poor 10\u201324, Fair 25\u201349, Good "
             "50\u201374, Excellent 75\u201389, Superior 90+.")},
        {QStringLiteral("Fitness age"),
         QStringLiteral(
             "The age at which your VO\u2082max is the reference median, clamped to the table: \u201C25 or "
             "younger\u201D, \u201C75 or older\u201D.")},
        {QStringLiteral("Your data"),
         QStringLiteral(
             "Apple's number is a field estimate from outdoor walks, runs, and hikes (supported range "
             "14\u201365 mL/kg/min), not a lab test. Vitrel compares the raw value.")},
    };
    // The rows keep the order of the entries above, and each becomes a child of the body, so
    // hiding the body hides them all.
    for (const auto& [title, text] : entries)
        rows->addWidget(methodRow(title, text, body));
    // Matches the closed state set on the button above; without it the text would be visible under
    // a right-pointing arrow.
    body->setVisible(false);
    stack->addWidget(body);
    // The body is the context object, so the connection ends if either the button or the body is
    // destroyed, and the captured pointers are not used after that.
    connect(toggle, &QToolButton::clicked, body, [toggle, body] {
        // The new state is worked out once and then applied to all four parts: the first click
        // turns false into true, points the arrow down, shows the body and renames the button.
        const bool open = !toggle->property("open").toBool();
        toggle->setProperty("open", open);
        toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        body->setVisible(open);
        kit::nameDisclosure(toggle, open);
    });
    return c;
}

// Creates the page for a place whose details it does not use. The caller gets a plain pointer;
// ownership lies with the parent if one is given.
QWidget* makeVo2Page(const Place& place, AppModel& model, QWidget* parent) {
    Q_UNUSED(place);
    return new Vo2Page(model, parent);
}

} // namespace vitrel
