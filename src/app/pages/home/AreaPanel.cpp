/*
 * Builds a card for one life area in a single pass at construction, from the heading with its
 * verdict down to the buttons. The static rules make the decisions and need no panel to run; the
 * add methods turn the results into widgets appended to the card's layout. The chart and its tips
 * both derive from bars(), so they agree on slots and values. The area and the as-of day are kept
 * as copies and no method here rebuilds the widgets, so showing another area takes another panel.
 * Clicks on the buttons go out through the home model.
 */
#include "app/pages/home/AreaPanel.h"

#include "app/kit/chart/ChartTipLayer.h"
#include "app/kit/chart/ChartView.h"
#include "app/kit/chart/ExpandableChart.h"
#include "app/kit/format/HealthFormat.h"
#include "app/kit/ink/HomeColor.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/symbols/Symbols.h"
#include "app/kit/widgets/Divider.h"
#include "app/model/HomeModel.h"
#include "app/model/Place.h"
#include "app/pages/home/HomeParts.h"
#include "app/pages/home/HomeText.h"
#include "common/Days.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vitrel {

using namespace HomeParts;

// ---- Pure rules ----

QString AreaPanel::verdict(const std::optional<qint64>& score, const std::optional<qint64>& usual) {
    // A missing score is tested before a missing usual, so "No data" wins when both are absent.
    // The band around the usual is uneven: with a usual of 70, 64 is below, 65 to 73 are as usual
    // and 74 is above.
    if (!score) return QStringLiteral("No data");
    if (!usual) return QStringLiteral("This week");
    if (*score < *usual - 5) return QStringLiteral("Below usual");
    if (*score > *usual + 3) return QStringLiteral("Above usual");
    return QStringLiteral("As usual");
}

// Repeats the "Below usual" test of verdict(); the two limits must change together, or the pill's
// colour would contradict its text. Without a score or a usual the area does not count as low.
bool AreaPanel::isLow(const std::optional<qint64>& score, const std::optional<qint64>& usual) {
    return score && usual && *score < *usual - 5;
}

QColor AreaPanel::verdictInk(bool low, const QPalette& palette) {
    return low ? HomeParts::lowInk(palette) : kit::Design::accent(palette);
}

QColor AreaPanel::verdictFill(bool low) {
    return kit::Design::withOpacity(low ? kit::HomeColor::low() : kit::HomeColor::ok(), 0.35);
}

// Turns the day values into bars. A day without a finite value gets no bar but keeps its slot, so
// the others stay on their own days. For {4, none, 8, 6} with higher being better, the mean is 6,
// slot 0 is Low, slot 2 is Ok and slot 3 is Accent.
AreaPanel::Bars AreaPanel::bars(const HomeBoard::Area& area) {
    Bars out;
    std::vector<double> present;
    for (const auto& v : area.days)
        if (v && std::isfinite(*v)) present.push_back(*v);
    if (!present.empty()) {
        double sum = 0;
        for (double v : present)
            sum += v;
        out.mean = sum / double(present.size());
    }
    const double smallest = present.empty() ? 0 : *std::min_element(present.begin(), present.end());
    // Body bars start one unit under the smallest value, so that small changes show: 71.8 and 72.4
    // stand on 70.8 and are 1 and 1.6 tall. Other kinds stand on zero.
    out.floor = area.kind == HomeBoard::Kind::Body ? smallest - 1 : 0;
    const auto last = qsizetype(area.days.size()) - 1;
    for (qsizetype i = 0; i < qsizetype(area.days.size()); ++i) {
        const auto& v = area.days[size_t(i)];
        if (!v || !std::isfinite(*v)) continue;
        // Both comparisons are strict, so a value equal to the mean is Ok.
        const bool worse = area.lowerIsBetter ? *v > out.mean : *v < out.mean;
        // The last slot takes the accent whether or not its value is worse than the mean. If that
        // day has no value, no bar has the accent.
        const BarTone tone = i == last ? BarTone::Accent : worse ? BarTone::Low : BarTone::Ok;
        out.bars.push_back({int(i), *v, tone});
    }
    // A negative value pulls the axis below the floor: with a smallest value of -3 and a floor of
    // 0, the axis starts at -3.
    out.lower = std::min(out.floor, present.empty() ? out.floor : smallest);
    out.upper = present.empty() ? out.floor : *std::max_element(present.begin(), present.end());
    // When the values are all negative, this raises the top to the floor, so the line the bars
    // start from stays within the axis.
    out.upper = std::max(out.upper, out.floor);
    // A strip of equal values (all zero, say) still needs a scale.
    if (!(out.upper > out.lower)) out.upper = out.lower + 1;
    return out;
}

// The last index stands for the as-of day itself, and earlier ones count back from it: of 14 days,
// index 11 is 2 days back. An as-of text that gives no day leads to the count instead of a date.
QString AreaPanel::tipTitle(const QString& asOf, qsizetype count, qsizetype index) {
    const qsizetype back = count - 1 - index;
    if (const auto day = Days::day(asOf)) {
        const QDate date = day->addDays(-back);
        if (date.isValid()) return QLocale::system().toString(date, QStringLiteral("ddd d MMM"));
    }
    return QString::number(back) + QStringLiteral(" days back");
}

// Computes the bars afresh from the same area as chartSpec(), which puts the tips on the chart's
// own points. The "Usual" line shows the mean of the days in the strip, not the area's usual
// score.
std::vector<kit::ChartTip> AreaPanel::tips(const HomeBoard::Area& area, const QString& asOf,
                                           const QPalette& palette) {
    const Bars b = bars(area);
    // The space belongs to the unit, so a value without a unit has no trailing blank.
    const QString unit = area.unit.isEmpty() ? QString() : u' ' + area.unit;
    std::vector<kit::ChartTip> out;
    for (const auto& bar : b.bars) {
        kit::ChartTip tip;
        // The slot is unique within the strip, as a day yields at most one bar.
        tip.id = QString::number(bar.slot);
        tip.x = bar.slot;
        tip.y = bar.value;
        tip.color = kit::Design::accent(palette);
        tip.title = tipTitle(asOf, qsizetype(area.days.size()), bar.slot);
        tip.lines = {kit::HealthFormat::number(bar.value) + unit,
                     QStringLiteral("Usual ") + kit::HealthFormat::number(b.mean) + unit};
        out.push_back(std::move(tip));
    }
    return out;
}

kit::ChartSpec AreaPanel::chartSpec(const HomeBoard::Area& area, const QPalette& palette) {
    const Bars b = bars(area);
    kit::ChartSpec spec;
    // Holds slots 0 to 13 with half a slot to spare at both ends, so that the first and last bars
    // are not cut in half. It is fixed at 14 days and does not follow the size of the list.
    spec.x = kit::LinearScale{-0.5, 13.5};
    spec.y = kit::LinearScale{b.lower, b.upper};
    spec.xAxis.visible = false;
    spec.yAxis = kit::Axis{false, {}, false, true};
    for (const auto& bar : b.bars) {
        kit::BarMark m;
        m.x = bar.slot;
        // Bars run from the floor, not from the bottom of the axis, so a negative value hangs down
        // from zero.
        m.yStart = b.floor;
        m.yEnd = bar.value;
        m.width = 14;
        m.cornerRadius = 3;
        m.color = bar.tone == BarTone::Accent ? kit::Design::accent(palette)
                  : bar.tone == BarTone::Low  ? kit::HomeColor::low()
                                              : kit::HomeColor::ok();
        spec.marks.emplace_back(m);
    }
    return spec;
}

// ---- The panel ----

AreaPanel::AreaPanel(const HomeBoard::Area& area, const QString& asOf, HomeModel& home, QWidget* parent)
    : kit::Card(20, parent), m_area(area), m_asOf(asOf), m_home(home) {
    setObjectName(QStringLiteral("areaPanel"));
    content()->setSpacing(14);
    // The order of these calls is the order of the sections from top to bottom, since they append
    // to the same layout.
    addHeader();
    addScore();
    auto* note = new kit::InkLabel(m_area.note, kit::textFont(kit::TextStyle::Callout), primaryInk(), this);
    note->setObjectName(QStringLiteral("areaNote"));
    note->setWordWrap(true);
    content()->addWidget(note);
    addFacts();
    addBars();
    addActions();
}

void AreaPanel::addHeader() {
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* trigram = new kit::InkLabel(HomeBoard::trigram(m_area.kind), kit::textFont(kit::TextStyle::Title2),
                                      secondaryInk(), this);
    row->addWidget(trigram, 0, Qt::AlignVCenter);
    auto* title = new kit::InkLabel(HomeBoard::title(m_area.kind),
                                    kit::textFont(kit::TextStyle::Title3, QFont::Bold), primaryInk(), this);
    title->setObjectName(QStringLiteral("areaTitle"));
    row->addWidget(title, 0, Qt::AlignVCenter);
    row->addStretch(1);
    const bool low = isLow(m_area.score, m_area.usual);
    auto* pill = new Pill(this);
    pill->setObjectName(QStringLiteral("areaVerdict"));
    // The pill gets functions of the palette rather than finished colours. They capture the flag
    // by value and so do not refer to this method's locals.
    pill->setLook(verdict(m_area.score, m_area.usual), [low](const QPalette& p) { return verdictInk(low, p); },
                  [low](const QPalette&) { return verdictFill(low); });
    row->addWidget(pill, 0, Qt::AlignVCenter);
    content()->addLayout(row);
}

void AreaPanel::addScore() {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    QFont big = kit::textFont(kit::TextStyle::Body, QFont::Bold);
    big.setPixelSize(46);
    auto* score = new kit::InkLabel(HomeText::score(m_area.score), big, primaryInk(), this);
    score->setObjectName(QStringLiteral("areaScore"));
    row->addWidget(score, 0, Qt::AlignBaseline);
    // Without a usual the label is left out altogether, and the score stands alone in its row.
    if (m_area.usual) {
        auto* usual = new kit::InkLabel(QStringLiteral("usual ") + HomeText::score(m_area.usual),
                                        kit::textFont(kit::TextStyle::Body), secondaryInk(), this);
        usual->setObjectName(QStringLiteral("areaUsual"));
        row->addWidget(usual, 0, Qt::AlignBaseline);
    }
    row->addStretch(1);
    content()->addLayout(row);
}

void AreaPanel::addFacts() {
    if (m_area.facts.empty()) return;
    auto* facts = new QVBoxLayout;
    facts->setSpacing(0);
    int index = 0;
    // The index numbers the object names by fact. A fact without a hint still uses up its number,
    // so factHint1 belongs to factValue1 even if there is no factHint0.
    for (const auto& fact : m_area.facts) {
        facts->addWidget(kit::divider(this));
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 8, 0, 8);
        auto* label =
            new kit::InkLabel(fact.label, kit::textFont(kit::TextStyle::Callout), secondaryInk(), this);
        label->setObjectName(QStringLiteral("factLabel%1").arg(index));
        label->setWordWrap(true);
        // The stretch gives the label the width that the value leaves over, and long labels wrap
        // within it.
        row->addWidget(label, 1, Qt::AlignTop);
        auto* right = new QVBoxLayout;
        right->setSpacing(1);
        auto* value = new kit::InkLabel(fact.value, kit::textFont(kit::TextStyle::Callout, QFont::DemiBold),
                                        primaryInk(), this);
        value->setObjectName(QStringLiteral("factValue%1").arg(index));
        value->setAlignment(Qt::AlignRight);
        right->addWidget(value, 0, Qt::AlignRight);
        if (!fact.hint.isEmpty()) {
            auto* hint =
                new kit::InkLabel(fact.hint, kit::textFont(kit::TextStyle::Caption2), secondaryInk(), this);
            hint->setObjectName(QStringLiteral("factHint%1").arg(index));
            hint->setAlignment(Qt::AlignRight);
            right->addWidget(hint, 0, Qt::AlignRight);
        }
        row->addLayout(right);
        facts->addLayout(row);
        ++index;
    }
    content()->addLayout(facts);
}

void AreaPanel::addBars() {
    // The same test by which bars() keeps a day. If no day passes, the whole section is dropped,
    // heading included.
    const bool anyValue = std::any_of(m_area.days.begin(), m_area.days.end(),
                                      [](const auto& v) { return v && std::isfinite(*v); });
    if (!anyValue) return;
    auto* section = new QVBoxLayout;
    section->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->addWidget(new kit::InkLabel(QStringLiteral("Last 14 days"), kit::textFont(kit::TextStyle::Caption2),
                                      secondaryInk(), this));
    head->addStretch(1);
    auto* unit =
        new kit::InkLabel(m_area.unit, kit::textFont(kit::TextStyle::Caption2), secondaryInk(), this);
    unit->setObjectName(QStringLiteral("areaUnit"));
    head->addWidget(unit);
    section->addLayout(head);
    // Local copies for the factory to capture, so that it does not reach into the panel when it is
    // called later.
    const HomeBoard::Area area = m_area;
    const QString asOf = m_asOf;
    // Made once for the card and again for the larger sheet.
    const kit::ChartFactory factory = [area, asOf]() -> QWidget* {
        // The palette is read on each call, so a chart made later takes the colours of that
        // moment.
        auto* view = new kit::ChartView(chartSpec(area, QApplication::palette()));
        view->setObjectName(QStringLiteral("areaBars"));
        kit::attachChartTips(view, tips(area, asOf, QApplication::palette()), kit::ChartTipMatch::Column,
                             nullptr);
        return view;
    };
    auto* chartBox =
        new kit::ExpandableChart(HomeBoard::title(m_area.kind) + QStringLiteral(", last 14 days"),
                                 kChartHeight, std::nullopt, factory, this);
    chartBox->setObjectName(QStringLiteral("areaChart"));
    section->addWidget(chartBox);
    content()->addLayout(section);
}

void AreaPanel::addActions() {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    const HomeBoard::Kind kind = m_area.kind;
    // An area without a place of its own gets no open button; the ask button is added in either
    // case.
    if (const auto place = HomeModel::areaPlace(kind)) {
        auto* open = new QPushButton(QStringLiteral("Open ") + HomeModel::areaPageName(kind), this);
        open->setObjectName(QStringLiteral("areaOpen"));
        open->setMinimumHeight(30);
        // The panel is the connection's context, so the connection ends with it. The place is
        // captured by value because the optional is gone once this block ends.
        connect(open, &QPushButton::clicked, this, [this, place = *place] { m_home.open(place); });
        row->addWidget(open);
    }
    auto* ask = new QPushButton(kit::symbolIcon(QStringLiteral("sparkles")),
                                QStringLiteral("Ask about ") + HomeBoard::title(kind).toLower(), this);
    ask->setObjectName(QStringLiteral("areaAsk"));
    ask->setMinimumHeight(30);
    connect(ask, &QPushButton::clicked, this, [this, kind] { m_home.ask(HomeModel::areaQuestion(kind)); });
    row->addWidget(ask);
    row->addStretch(1);
    content()->addLayout(row);
}

} // namespace vitrel
