/*
 * Lays out the BMI page as a column of cards and rebuilds it when the board's inputs change.
 * build() reads the health board and passes the body report to hero() and signalsCard(), and the
 * dated series to the trend card and the small charts; BmiRules supplies the texts and BmiCharts
 * the drawings. The chosen trend range lives in BmiModel rather than in a widget, so it outlasts a
 * rebuild. The trend card listens to that model itself and replaces only its own body.
 */
#include "app/pages/bmi/BmiPage.h"

#include "app/kit/chart/ExpandableChart.h"
#include "app/kit/ink/InkOnFill.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Tone.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/reader/ButtonFaces.h"
#include "app/kit/widgets/AskRow.h"
#include "app/kit/widgets/BandScale.h"
#include "app/kit/widgets/CapsuleLabel.h"
#include "app/kit/widgets/CardTitle.h"
#include "app/kit/widgets/Divider.h"
#include "app/kit/widgets/Labels.h"
#include "app/model/AppModel.h"
#include "app/model/BmiModel.h"
#include "app/model/Place.h"
#include "app/pages/bmi/BmiCharts.h"
#include "app/pages/bmi/BmiRules.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QToolButton>
#include <QVBoxLayout>

namespace vitrel {

namespace {

// The red of a rising BMI, deep enough to read on a light card.
QColor riseRed(const QPalette& palette) {
    return kit::Theme::isDark(palette) ? QColor(255, 105, 97) : QColor(208, 44, 36);
}

// "WHAT IT MEANS" and the report's paragraph on a faint accent panel with a
// stripe down its leading edge.
class MeaningBox : public QWidget, public kit::InkOnFill::Holder {
public:
    // The accent is read from the palette when the box is made for the title, but again on each
    // paint for the panel and its stripe.
    MeaningBox(const QString& meaning, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("bmiMeaning"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(4);
        column->addWidget(
            kit::colored(kit::textLabel(QStringLiteral("WHAT IT MEANS"),
                                        kit::textFont(kit::TextStyle::Caption2, QFont::Bold), this),
                         kit::Design::accent(palette())));
        auto* text = kit::toned(kit::textLabel(meaning, kit::textFont(kit::TextStyle::Callout), this, true),
                                kit::Tone::Primary);
        text->setObjectName(QStringLiteral("bmiMeaningText"));
        column->addWidget(text);
    }

    // Its words lie on its faint accent, laid over the card.
    QColor groundAt(const QPointF&) const override {
        // Ignores the point because the whole panel has one colour. paintEvent fills with this
        // same value, so the ground reported for the words and the ground painted cannot drift
        // apart.
        return kit::Design::withOpacity(kit::Design::accent(palette()), 0.08);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 10, 10);
        const QColor accent = kit::Design::accent(palette());
        p.fillPath(box, groundAt({}));
        // The stripe stops 6 pixels short of the top and the bottom, clear of most of the corner
        // rounding: a box 60 high gets a stripe of 48. The lower limit of 0 keeps a box under 12
        // pixels high from giving a negative height.
        p.fillRect(QRectF(0, 6, 2.5, std::max(0, height() - 12)), accent);
    }
};

} // namespace

BmiPage::BmiPage(AppModel& model, QWidget* parent)
    : kit::HealthPage(
          QStringLiteral("bmi"), QStringLiteral("BMI"),
          {QStringLiteral("scalemass"), QStringLiteral("No body history yet"),
           QStringLiteral("Weight, body fat, and waist arrive with the next send from the iPhone.")},
          parent),
      m_model(model), m_bmi(model.feature<BmiModel>()) {
    // Later changes go through scheduleBuild, while the first build is asked for directly at the
    // end of the constructor. Having the page as receiver ends the connection when the page is
    // destroyed.
    connect(&m_model, &AppModel::boardInputsChanged, this, &BmiPage::scheduleBuild);
    connect(this, &kit::HealthPage::openCorpusFile, this, [this] { m_model.setShowImporter(true); });
    // Stays last: build() reads m_model's board through m_bmi, so both references must be bound
    // before it can run.
    rebuild();
}

// Returns false before anything is added to the column when there is no body report. Otherwise the
// order of the addWidget calls is the order on the page from top to bottom.
bool BmiPage::build(QVBoxLayout* column) {
    const HealthBoard& board = m_bmi.board();
    if (!board.body) return false;
    const BodyReport& report = *board.body;
    QWidget* parent = column->parentWidget();
    // hero(), signalsCard() and smallCharts() return widgets without a parent; adding them to the
    // column gives them to the widget that holds the layout, which then deletes them.
    column->addWidget(hero(report));
    auto* ask = new kit::AskRow(
        QStringLiteral("Ask about your BMI"), QStringLiteral("Starts a chat with your body numbers"),
        [this] { m_bmi.ask(); }, parent);
    ask->setObjectName(QStringLiteral("bmiAsk"));
    column->addWidget(ask);
    // The note about a missing waist measurement is part of this card, so without signals it is
    // not shown either.
    if (!report.signals.empty()) column->addWidget(signalsCard(report));
    // The card takes the series by value and keeps its own copy, so switching the range later does
    // not depend on the report still being there.
    column->addWidget(new BmiTrendCard(report.bmiSeries, m_bmi, parent));
    // One series is enough for the row; smallCharts() leaves out the empty one.
    if (!board.weight.empty() || !board.bodyFat.empty())
        column->addWidget(smallCharts(board.weight, board.bodyFat));
    auto* footnote =
        kit::toned(kit::textLabel(kFootnote, kit::textFont(kit::TextStyle::Caption), parent, true),
                   kit::Tone::Secondary);
    footnote->setObjectName(QStringLiteral("bmiFootnote"));
    footnote->setAlignment(Qt::AlignCenter);
    column->addWidget(footnote);
    return true;
}

// Puts the number, its change and its band on the left, what it was worked out from on the right,
// and the scale and the meaning below. A report without a BMI still gets a card, with a dash for
// the number and neither band nor scale.
QWidget* BmiPage::hero(const BodyReport& report) {
    const QPalette& pal = palette();
    auto* card = new kit::Card(18);
    card->setObjectName(QStringLiteral("bmiHero"));
    QVBoxLayout* stack = card->content();
    stack->setSpacing(14);

    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->setSpacing(6);
    auto* numbers = new QHBoxLayout;
    numbers->setSpacing(10);
    QFont big = kit::textFont(kit::TextStyle::Body, QFont::Bold);
    // Sets the size in pixels, which replaces the size that came with the body style.
    big.setPixelSize(52);
    auto* value = kit::toned(kit::textLabel(BmiRules::bmiText(report.bmi), big, card), kit::Tone::Primary);
    value->setObjectName(QStringLiteral("bmiValue"));
    numbers->addWidget(value, 0, Qt::AlignBottom);
    // Gathers the labels of different sizes that share one baseline. The change joins only when
    // there is one, so lining up has to wait until the list is complete.
    std::vector<QLabel*> line{value};
    // Compares with the start of the history; nothing is shown when either number is missing or
    // the difference would print as 0.0.
    if (const auto change = BmiRules::change(report.bmi, report.startBmi)) {
        auto* figure =
            kit::colored(kit::textLabel(change->text, kit::textFont(kit::TextStyle::Headline), card),
                         change->fell ? kit::Design::accent(pal) : riseRed(pal));
        figure->setObjectName(QStringLiteral("bmiChange"));
        numbers->addWidget(figure, 0, Qt::AlignBottom);
        line.push_back(figure);
    }
    kit::lineUpBaselines(line);
    numbers->addStretch(1);
    left->addLayout(numbers);
    // The band is looked up from the BMI, so the whole row depends on having one.
    if (report.bmi) {
        auto* bandRow = new QHBoxLayout;
        bandRow->setSpacing(6);
        const BodyReport::Band& band = BodyReport::band(*report.bmi, BodyReport::bmiBands());
        auto* name = kit::colored(kit::textLabel(band.label, kit::textFont(kit::TextStyle::Headline), card),
                                  kit::BandScale::toneColor(band.tone, pal));
        name->setObjectName(QStringLiteral("bmiBand"));
        bandRow->addWidget(name);
        // Empty when the BMI already lies in the healthy band; the band's name then stands alone.
        if (const auto distance = BmiRules::distance(report.toHealthy())) {
            auto* text = kit::toned(kit::textLabel(*distance, kit::textFont(kit::TextStyle::Body), card),
                                    kit::Tone::Secondary);
            text->setObjectName(QStringLiteral("bmiDistance"));
            bandRow->addWidget(text);
        }
        bandRow->addStretch(1);
        left->addLayout(bandRow);
    }
    top->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    right->setSpacing(3);
    // Each call adds one right-aligned label below the last, so the order of the calls is the
    // order of the lines. The object name is set here so that no line goes without one.
    const auto trailing = [&](QLabel* label, const char* name) {
        label->setObjectName(QLatin1String(name));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        right->addWidget(label, 0, Qt::AlignRight);
    };
    trailing(kit::toned(kit::textLabel(QStringLiteral("FROM"),
                                       kit::textFont(kit::TextStyle::Caption2, QFont::DemiBold), card),
                        kit::Tone::Secondary),
             "bmiFrom");
    trailing(kit::toned(kit::textLabel(BmiRules::weightText(report.weight),
                                       kit::textFont(kit::TextStyle::Callout, QFont::DemiBold), card),
                        kit::Tone::Primary),
             "bmiWeight");
    // The weight line is always there, but the height line goes when the report has no height.
    if (const auto height = BmiRules::heightText(report.heightM))
        trailing(
            kit::toned(kit::textLabel(*height, kit::textFont(kit::TextStyle::Callout, QFont::DemiBold), card),
                       kit::Tone::Primary),
            "bmiHeight");
    auto* derived = new kit::CapsuleLabel(
        QStringLiteral("Derived"), kit::textFont(kit::TextStyle::Caption2, QFont::DemiBold),
        {kit::Design::secondary(pal), kit::Design::fill(pal), QColor(), 6, 2}, card);
    derived->setObjectName(QStringLiteral("bmiDerived"));
    right->addWidget(derived, 0, Qt::AlignRight);
    top->addLayout(right);
    stack->addLayout(top);

    // The scale needs a number to mark. The starting BMI is handed over still optional, since a
    // history may lack one.
    if (report.bmi) {
        auto* scale = new kit::BandScale(*report.bmi, report.startBmi, BodyReport::bmiBands(),
                                         BodyReport::scale(), 12, true, card);
        scale->setObjectName(QStringLiteral("bmiScale"));
        stack->addWidget(scale);
    }
    // Outside the check for a BMI, so the report's paragraph appears either way.
    stack->addWidget(new MeaningBox(report.meaning, card));
    return card;
}

// Shows one entry per signal in the report's order: label and value with the verdict beside them,
// then the scale, then the note.
QWidget* BmiPage::signalsCard(const BodyReport& report) {
    const QPalette& pal = palette();
    auto* card = new kit::Card(16);
    card->setObjectName(QStringLiteral("bmiSignals"));
    QVBoxLayout* stack = card->content();
    stack->setSpacing(14);
    stack->addWidget(new kit::CardTitle(QStringLiteral("What BMI can't see"), std::nullopt, card));
    // Puts hairlines only between entries: three signals get two lines, and neither the title nor
    // the end of the list gets one.
    bool first = true;
    for (const BodyReport::Signal& signal : report.signals) {
        if (!first) stack->addWidget(kit::hairline(card));
        first = false;
        auto* entry = new QWidget(card);
        // The id makes the entry's name its own. The labels inside are named alike in every entry,
        // so look them up from the entry and not from the card.
        entry->setObjectName(QStringLiteral("bmiSignal-") + signal.id);
        auto* rows = new QVBoxLayout(entry);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(8);
        auto* header = new QHBoxLayout;
        auto* label = kit::toned(
            kit::textLabel(signal.label, kit::textFont(kit::TextStyle::Callout, QFont::DemiBold), entry),
            kit::Tone::Primary);
        header->addWidget(label, 0, Qt::AlignBottom);
        // Label, optional "Derived" and value are set in different sizes and need a common
        // baseline. The verdict capsule is left out of the list because it is centred in the row
        // instead.
        std::vector<QLabel*> line{label};
        if (signal.derived) {
            auto* derived = kit::toned(
                kit::textLabel(QStringLiteral("Derived"), kit::textFont(kit::TextStyle::Caption2), entry),
                kit::Tone::Secondary);
            header->addWidget(derived, 0, Qt::AlignBottom);
            line.push_back(derived);
        }
        header->addStretch(1);
        auto* value =
            kit::toned(kit::textLabel(BmiRules::signalValue(signal),
                                      kit::textFont(kit::TextStyle::Title3, QFont::DemiBold), entry),
                       kit::Tone::Primary);
        value->setObjectName(QStringLiteral("signalValue"));
        header->addWidget(value, 0, Qt::AlignBottom);
        line.push_back(value);
        kit::lineUpBaselines(line);
        // One tone serves both the verdict's words and, at 12% opacity, the capsule behind them,
        // so the two always match.
        const QColor tone = kit::BandScale::toneColor(signal.tone, pal);
        auto* verdict =
            new kit::CapsuleLabel(signal.verdict, kit::textFont(kit::TextStyle::Caption, QFont::DemiBold),
                                  {tone, kit::Design::withOpacity(tone, 0.12), QColor(), 7, 2}, entry);
        verdict->setObjectName(QStringLiteral("signalVerdict"));
        header->addWidget(verdict, 0, Qt::AlignVCenter);
        rows->addLayout(header);
        // Bands and scale come from the signal itself, as each has its own units and limits. There
        // is no starting value to pass, unlike in the hero.
        rows->addWidget(
            new kit::BandScale(signal.value, std::nullopt, signal.bands, signal.scale, 8, false, entry));
        auto* note =
            kit::toned(kit::textLabel(signal.note, kit::textFont(kit::TextStyle::Callout), entry, true),
                       kit::Tone::Secondary);
        note->setObjectName(QStringLiteral("signalNote"));
        rows->addWidget(note);
        stack->addWidget(entry);
    }
    // Waist-to-height is the ratio that needs a waist, so its absence is what brings up the note,
    // after the signals that could be worked out.
    if (!report.whtr) {
        auto* missing =
            kit::toned(kit::textLabel(kNoWaist, kit::textFont(kit::TextStyle::Caption), card, true),
                       kit::Tone::Secondary);
        missing->setObjectName(QStringLiteral("bmiNoWaist"));
        stack->addWidget(missing);
    }
    return card;
}

QWidget* BmiPage::smallCharts(const std::vector<MetricPoint>& weight,
                              const std::vector<MetricPoint>& bodyFat) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("bmiSmallCharts"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    // makeSmallChartCard() needs at least one reading, and these two checks see to that. A card
    // left alone gets the full width of the row.
    if (!weight.empty())
        layout->addWidget(makeSmallChartCard(QStringLiteral("Weight"), weight, QStringLiteral(" kg"),
                                             QStringLiteral("bmiWeightCard"), row));
    if (!bodyFat.empty())
        layout->addWidget(makeSmallChartCard(QStringLiteral("Body fat"), bodyFat, QStringLiteral("%"),
                                             QStringLiteral("bmiBodyFatCard"), row));
    return row;
}

// ---- The trend card ----

BmiTrendCard::BmiTrendCard(std::vector<MetricPoint> series, BmiModel& bmi, QWidget* parent)
    : kit::Card(16, parent), m_series(std::move(series)), m_bmi(bmi) {
    // Builds the header with its range switch once and leaves everything below it to
    // refreshBody().
    setObjectName(QStringLiteral("bmiTrend"));
    content()->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->addWidget(kit::toned(
        kit::textLabel(QStringLiteral("BMI over time"), kit::textFont(kit::TextStyle::Headline), this),
        kit::Tone::Primary));
    header->addStretch(1);
    auto* picker = new QWidget(this);
    picker->setObjectName(QStringLiteral("bmiRange"));
    picker->setAccessibleName(QStringLiteral("Range"));
    auto* segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    m_range = new QButtonGroup(picker);
    m_range->setExclusive(true);
    // Pairs each label with the value that BmiModel stores for it; the names, the checked state
    // and the ids below all follow from that flag.
    for (const auto& [text, recent] :
         {std::pair{QStringLiteral("8 weeks"), true}, std::pair{QStringLiteral("All"), false}}) {
        auto* button = new QToolButton(picker);
        button->setObjectName(recent ? QStringLiteral("bmiRange-recent") : QStringLiteral("bmiRange-all"));
        button->setText(text);
        button->setCheckable(true);
        // Starts from the model, so a card made in a rebuild shows the range chosen before it.
        button->setChecked(m_bmi.recent() == recent);
        button->setMinimumWidth(64);
        button->setFocusPolicy(Qt::StrongFocus);
        // The id carries the choice, 1 for recent and 0 for all, and both handlers below rely on
        // it.
        m_range->addButton(button, recent ? 1 : 0);
        segments->addWidget(button);
    }
    kit::pickOneOf(m_range->buttons());
    // idClicked comes from a click and not from setChecked(), so bringing the buttons into line
    // with the model below does not write back to it. The click only sets the model; the body is
    // redrawn when the model reports the change.
    connect(m_range, &QButtonGroup::idClicked, this, [this](int id) { m_bmi.setRecent(id == 1); });
    connect(&m_bmi, &BmiModel::recentChanged, this, [this] {
        // After a click the button is already checked. The check matters when the range was
        // changed from elsewhere, where the switch has to follow.
        if (QAbstractButton* b = m_range->button(m_bmi.recent() ? 1 : 0); b && !b->isChecked())
            b->setChecked(true);
        refreshBody();
    });
    header->addWidget(picker);
    content()->addLayout(header);
    // Comes after the header is in the layout, because the body is appended at the end and has to
    // land beneath it.
    refreshBody();
}

// Replaces the body with a sentence or a chart for the current range. Runs once from the
// constructor and then on each change of the model's range.
void BmiTrendCard::refreshBody() {
    // The switch sits in the header, never in the body it replaces.
    delete m_body;
    // Deleting the old body also took it out of the card's layout along with its children. On the
    // first call the pointer is null, which delete accepts. The new body is assigned at once, so
    // the next call has a valid pointer to delete.
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("bmiTrendBody"));
    auto* rows = new QVBoxLayout(m_body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(12);
    const std::vector<MetricPoint> points = BmiRules::trendPoints(m_series, m_bmi.recent());
    // A line needs two points. The count is taken after the range is applied: no readings and a
    // single reading each get their own sentence instead of a chart.
    if (points.size() < 2) {
        auto* text = kit::toned(kit::textLabel(points.empty() ? kNoReading : kOneReading,
                                               kit::textFont(kit::TextStyle::Body), m_body, true),
                                kit::Tone::Secondary);
        text->setObjectName(QStringLiteral("bmiTrendText"));
        rows->addWidget(text);
    } else {
        auto* chart = kit::expandableChart(QStringLiteral("BMI over time"), BmiCharts::kTrendHeight,
                                           BmiCharts::trend(points, palette()),
                                           QStringLiteral("bmiTrendChart"), m_body);
        chart->setObjectName(QStringLiteral("bmiTrendBox"));
        rows->addWidget(chart);
        // The limits are written out in this text, while the chart takes them from
        // BmiRules::kHealthyLow and kHealthyHigh. If those change, this sentence must change with
        // them.
        auto* caption = kit::toned(kit::textLabel(QStringLiteral("Shaded: the healthy band, 18.5\u201325."),
                                                  kit::textFont(kit::TextStyle::Caption), m_body),
                                   kit::Tone::Secondary);
        caption->setObjectName(QStringLiteral("bmiTrendCaption"));
        rows->addWidget(caption);
    }
    content()->addWidget(m_body);
}

// Header, chart and caption are all worked out from the same points and unit, so they cannot
// disagree. The name becomes the card's object name and, with "Chart" added, is passed on to the
// chart.
QWidget* makeSmallChartCard(const QString& title, const std::vector<MetricPoint>& points, const QString& unit,
                            const QString& name, QWidget* parent) {
    auto* card = new kit::Card(16, parent);
    card->setObjectName(name);
    QVBoxLayout* stack = card->content();
    stack->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->addWidget(
        kit::toned(kit::textLabel(title, kit::textFont(kit::TextStyle::Headline), card), kit::Tone::Primary),
        0, Qt::AlignBottom);
    header->addStretch(1);
    auto* latest = kit::toned(
        kit::textLabel(BmiRules::smallHeader(points, unit), kit::textFont(kit::TextStyle::Headline), card),
        kit::Tone::Primary);
    latest->setObjectName(QStringLiteral("smallLatest"));
    header->addWidget(latest, 0, Qt::AlignBottom);
    stack->addLayout(header);
    // The colours are taken from the card's palette at this moment and stored in the chart's
    // values.
    auto* chart =
        kit::expandableChart(title, BmiCharts::kSmallHeight, BmiCharts::small(points, unit, card->palette()),
                             name + QStringLiteral("Chart"), card);
    stack->addWidget(chart);
    auto* caption = kit::toned(
        kit::textLabel(BmiRules::smallCaption(points, unit), kit::textFont(kit::TextStyle::Caption), card),
        kit::Tone::Secondary);
    caption->setObjectName(QStringLiteral("smallCaption"));
    stack->addWidget(caption);
    // Takes up spare height, so that when the card beside it is taller this one keeps its contents
    // at the top.
    stack->addStretch(1);
    return card;
}

// The BMI page has nothing to choose within its place, so the place goes unused and is there to
// match the other pages' make functions. Without a parent the caller owns the page until it is put
// into a window or layout.
QWidget* makeBmiPage(const Place& place, AppModel& model, QWidget* parent) {
    Q_UNUSED(place);
    return new BmiPage(model, parent);
}

} // namespace vitrel
