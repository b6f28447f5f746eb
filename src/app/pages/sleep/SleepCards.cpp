/*
 * Builds the cards of the sleep page, each by a free function that turns one night, a list of
 * nights or a recovery into a finished widget tree. Wording, inks, fractions and chart specs come
 * from SleepRules, and the figures for the usual night, the week and the comparison from
 * SleepInsights, so the code here decides layout and which optional parts appear. The widgets hold
 * no link back to the data they were built from, so showing other data means building the card
 * again. Child widgets belong to their Qt parent, and object names give other code a way to find
 * the ones that carry values. The week and history charts are made by factories that own or share
 * what they capture, because they can run after the building function has returned.
 */
#include "app/pages/sleep/SleepCards.h"

#include "app/kit/chart/ChartTipLayer.h"
#include "app/kit/chart/ChartView.h"
#include "app/kit/chart/ExpandableChart.h"
#include "app/kit/format/HealthFormat.h"
#include "app/kit/ink/InkOnFill.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Tone.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/widgets/AskRow.h"
#include "app/kit/widgets/Card.h"
#include "app/kit/widgets/CardTitle.h"
#include "app/kit/widgets/Divider.h"
#include "app/kit/widgets/Panel.h"
#include "app/pages/sleep/SleepDrawings.h"
#include "app/pages/sleep/SleepRules.h"
#include "health/SleepInsights.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <array>

namespace vitrel {

using SleepRules::Ink;

namespace {

// The colours taken from this palette are plain values, resolved at the moment a card is built.
QPalette pal() {
    return QApplication::palette();
}

// Plain text is forced because QLabel otherwise guesses the format, and a value that looks like
// markup would be rendered instead of shown.
QLabel* text(const QString& value, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(value, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    kit::setTextColor(label, color);
    return label;
}

QLabel* toned(const QString& value, const QFont& font, Ink ink, QWidget* parent) {
    return text(value, font, SleepRules::textColor(ink, pal()), parent);
}

QLabel* primary(const QString& value, const QFont& font, QWidget* parent) {
    return text(value, font, kit::Design::primary(pal()), parent);
}

// The chips are children of `parent`, but the returned layout has no owner yet: the caller must
// add it to a layout of that same widget. The closing stretch keeps the chips at their own width
// on the leading side.
QHBoxLayout* chipRow(const std::vector<SleepRules::Chip>& chips, QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    for (const auto& chip : chips)
        row->addWidget(new SleepChip(chip.text, SleepRules::textColor(chip.ink, pal()), parent));
    row->addStretch(1);
    return row;
}

// A filled dot with a name and a value (the restorative card's legend).
QWidget* legend(const QString& name, const QString& value, const QColor& color, QWidget* parent) {
    auto* item = new QWidget(parent);
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    auto* dot = new kit::Panel(color, 4, item);
    dot->setFixedSize(8, 8);
    row->addWidget(dot, 0, Qt::AlignVCenter);
    row->addWidget(toned(name, kit::textFont(kit::TextStyle::Caption), Ink::Secondary, item));
    auto* v = primary(value, kit::textFont(kit::TextStyle::Caption, QFont::DemiBold), item);
    // The name in the legend becomes part of the object name, so "Deep" gives "legend-Deep";
    // rewording the legend changes what a lookup has to ask for.
    v->setObjectName(QStringLiteral("legend-") + name);
    row->addWidget(v);
    return item;
}

// A horizontal capsule filled to `fraction` of its width.
class ScoreBar : public QWidget {
public:
    // The fraction is expected in 0 to 1 and is not clamped here, so callers limit it first. The
    // height is fixed and only the width follows the layout.
    ScoreBar(double fraction, QColor color, QWidget* parent)
        : QWidget(parent), m_fraction(fraction), m_color(color) {
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath track;
        track.addRoundedRect(QRectF(rect()), 3, 3);
        p.fillPath(track, kit::Design::fill(palette()));
        // Zero or less leaves the bare track, so an empty score still shows where its bar would
        // be.
        if (m_fraction <= 0) return;
        QPainterPath value;
        // The width is worked out on each paint, so the bar follows a resize: 0.25 of a 200 wide
        // bar fills 50.
        value.addRoundedRect(QRectF(0, 0, width() * m_fraction, height()), 3, 3);
        p.fillPath(value, m_color);
    }

private:
    double m_fraction;
    QColor m_color;
};

// The restorative card's split bar: deep, a 2-point gap, then REM.
class SplitBar : public QWidget {
public:
    // `deepFraction` is the share of the width given to deep sleep, from 0 to 1; REM takes
    // whatever is left, so the two need no separate figures.
    SplitBar(double deepFraction, QWidget* parent) : QWidget(parent), m_deep(deepFraction) {
        setObjectName(QStringLiteral("restorativeSplit"));
        setFixedHeight(8);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(rect()), 4, 4);
        // Clipping to the capsule rounds the outer ends only; the two parts are plain rectangles,
        // so their edges at the gap stay square.
        p.setClipPath(capsule);
        const double deepWidth = width() * m_deep;
        if (deepWidth > 0) p.fillRect(QRectF(0, 0, deepWidth, height()), kit::HealthFormat::deep());
        // At 200 wide with a fraction of 0.4, deep ends at 80 and REM runs from 82 to 200. With no
        // deep sleep the gap is dropped too, and REM starts at 0 and fills the bar. At a fraction
        // of 1 the REM rectangle lies past the right edge and nothing of it shows.
        const double remStart = deepWidth > 0 ? deepWidth + 2 : 0;
        p.fillRect(QRectF(remStart, 0, width() - remStart, height()), kit::HealthFormat::rem());
    }

private:
    double m_deep;
};

} // namespace

// ---- Chip and ask row ----

SleepChip::SleepChip(const QString& value, const QColor& color, QWidget* parent)
    : QLabel(value, parent), m_color(color) {
    // The font has to be set here because both the size hint and the painting read it back from
    // the label.
    setObjectName(QStringLiteral("sleepChip"));
    setTextFormat(Qt::PlainText);
    setFont(kit::textFont(kit::TextStyle::Caption, QFont::DemiBold));
}

// The padding is 8 on each side and 4 above and below, so words 50 wide and 14 high give a chip of
// 66 by 22. It must be counted here because the paint code centres the words in the whole box and
// adds no margin of its own.
QSize SleepChip::sizeHint() const {
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()) + 16, fm.height() + 8};
}

// Making the minimum equal to the hint stops a crowded row from squeezing a chip until its words
// are cut.
QSize SleepChip::minimumSizeHint() const {
    return sizeHint();
}

// Replaces QLabel's own painting entirely, so the label supplies only the text and font; its
// alignment and text colour have no effect. Half the height as corner radius gives round ends at
// whatever height the font leads to.
void SleepChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF box(rect());
    path.addRoundedRect(box, box.height() / 2, box.height() / 2);
    const QColor fill = kit::Design::withOpacity(m_color, 0.1);
    p.fillPath(path, fill);
    p.setFont(font());
    // The words sit on a faint tint of their own colour over the card, so the ink is chosen from
    // all three: the chip's colour, the tint and the card beneath.
    p.setPen(kit::InkOnFill::mark(this, m_color, fill, kit::Design::card(palette())));
    p.drawText(box, Qt::AlignCenter, text());
}

namespace SleepCards {

// ---- Hero ----

namespace {

// The words use fixed white strengths and not the palette, because the panel behind them is dark
// in a light theme as well.
QWidget* heroText(const SleepNight& night, QWidget* parent) {
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* title = text(SleepRules::heroTitle(night), kit::textFont(kit::TextStyle::Caption),
                       kit::Design::white(0.6), block);
    title->setObjectName(QStringLiteral("heroTitle"));
    column->addWidget(title);

    const SleepRules::Asleep a = SleepRules::asleep(night);
    auto* line = new QWidget(block);
    line->setObjectName(QStringLiteral("heroAsleep"));
    // The figure is split over four labels, so the row carries the whole phrase for screen
    // readers: 7 hours with a minutes text of "30" reads "7h 30m asleep".
    line->setAccessibleName(QString::number(a.hours) + QStringLiteral("h ") + a.minutesText +
                            QStringLiteral("m asleep"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    const QFont big = kit::displayFont(44, QFont::DemiBold);
    const QFont unit = kit::textFont(kit::TextStyle::Title3);
    // All four labels are aligned on the baseline; centred, the small units would float above the
    // foot of the 44 point digits.
    row->addWidget(text(QString::number(a.hours), big, Qt::white, line), 0, Qt::AlignBaseline);
    row->addWidget(text(QStringLiteral("h "), unit, kit::Design::white(0.7), line), 0, Qt::AlignBaseline);
    row->addWidget(text(a.minutesText, big, Qt::white, line), 0, Qt::AlignBaseline);
    row->addWidget(text(QStringLiteral("m asleep"), unit, kit::Design::white(0.7), line), 0,
                   Qt::AlignBaseline);
    row->addStretch(1);
    column->addWidget(line);

    // A night without a span gets no label, so the block is a line shorter and no empty row is
    // left in it.
    if (const auto span = SleepRules::span(night)) {
        auto* spanLabel =
            text(*span, kit::textFont(kit::TextStyle::Callout), kit::Design::white(0.75), block);
        spanLabel->setObjectName(QStringLiteral("heroSpan"));
        column->addWidget(spanLabel);
    }
    return block;
}

// Lays the night's facts side by side, each cell with the same stretch, so the strip's width is
// shared out however many facts there are.
QWidget* factsStrip(const SleepNight& night, QWidget* parent) {
    auto* strip = new kit::Panel(kit::Design::white(0.07), 12, parent);
    strip->setObjectName(QStringLiteral("heroFacts"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 10, 0, 10);
    row->setSpacing(0);
    for (const auto& fact : SleepRules::facts(night)) {
        auto* cell = new QWidget(strip);
        auto* column = new QVBoxLayout(cell);
        column->setContentsMargins(4, 0, 4, 0);
        column->setSpacing(2);
        auto* label =
            text(fact.label, kit::textFont(kit::TextStyle::Caption2), kit::Design::white(0.55), cell);
        label->setAlignment(Qt::AlignCenter);
        // A fact without a value keeps its cell and shows the absent mark, so the other facts
        // don't move from one night to the next.
        auto* value = text(fact.value.value_or(SleepRules::absent()),
                           kit::textFont(kit::TextStyle::Callout, QFont::DemiBold), Qt::white, cell);
        value->setObjectName(QStringLiteral("fact-") + fact.label);
        value->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
        column->addWidget(value);
        row->addWidget(cell, 1);
    }
    return strip;
}

} // namespace

// Stacks three parts on the panel: the score ring beside the sleep figures, the strip of facts,
// and the row that runs `ask`. The stretch after the figures keeps ring and words together at the
// leading side when the panel is wide.
QWidget* hero(const SleepNight& night, std::function<void()> ask, QWidget* parent) {
    // The hero's dark gradient.
    auto* panel = new kit::Panel(QColor::fromRgbF(0.05f, 0.07f, 0.15f), QColor::fromRgbF(0.12f, 0.15f, 0.32f),
                                 18, parent);
    panel->setObjectName(QStringLiteral("sleepHero"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    auto* top = new QHBoxLayout;
    top->setSpacing(22);
    top->addWidget(new ScoreRing(night.score, panel), 0, Qt::AlignVCenter);
    top->addWidget(heroText(night, panel), 0, Qt::AlignVCenter);
    top->addStretch(1);
    column->addLayout(top);
    column->addWidget(factsStrip(night, panel));
    // The hero's own colours: white on a faint white fill, the symbol in light blue.
    const QColor blue = QColor::fromRgbF(0.62f, 0.75f, 0.97f);
    kit::AskRow::Look look;
    look.symbol = QStringLiteral("sparkles");
    look.symbolSize = 16;
    look.symbolColor = blue;
    look.titleColor = Qt::white;
    look.chevronSize = 12;
    look.chevronColor = kit::Design::white(0.6);
    look.fill = kit::Design::white(0.08);
    look.hoverFill = kit::Design::white(0.12);
    look.pressedFill = kit::Design::white(0.16);
    look.padding = QMargins(14, 10, 14, 10);
    // `ask` is moved into the row, which keeps it for as long as the row needs it; it can't be
    // used again below this point.
    auto* button =
        new kit::AskRow(QStringLiteral("Ask about this night"), QString(), std::move(ask), look, panel);
    button->setObjectName(QStringLiteral("sleepAsk"));
    column->addWidget(button);
    return panel;
}

// ---- Stages and restorative ----

QWidget* stages(const SleepNight& night, const std::vector<SleepNight>& nights, QWidget* parent) {
    kit::Card* c = kit::Card::stack(QStringLiteral("sleepStages"), 12, parent);
    auto* body = c->content();
    body->addWidget(
        new kit::CardTitle(QStringLiteral("The night, stage by stage"), SleepRules::stagesDetail(night), c));
    // A hypnogram needs at least two segments to show a change of stage. With none or one, the
    // card goes straight from its title to the totals.
    if (night.segments.size() > 1) body->addWidget(new Hypnogram(night.segments, night.start, c));
    body->addWidget(kit::divider(c));
    // The usual ranges are worked out once and used twice: an empty result hides the note that
    // explains the bands, and the same result goes to the stage rows, so note and bars agree.
    const auto usual = SleepInsights::baseline(night, nights);
    auto* header = new QHBoxLayout;
    header->addWidget(toned(QStringLiteral("STAGE TOTALS"),
                            kit::textFont(kit::TextStyle::Caption2, QFont::Bold), Ink::Secondary, c));
    // The stretch pushes the note to the trailing edge, and the heading stays in place when there
    // is no note.
    header->addStretch(1);
    if (!usual.empty()) {
        auto* note = toned(SleepRules::kBandNote, kit::textFont(kit::TextStyle::Caption2), Ink::Secondary, c);
        note->setObjectName(QStringLiteral("stagesBandNote"));
        header->addWidget(note);
    }
    body->addLayout(header);
    auto* bars = new QVBoxLayout;
    bars->setSpacing(9);
    // The braced values are matched to the bar's fields by position, so their order has to follow
    // that declaration. The ink becomes a fill colour through SleepRules::color, not the textColor
    // used for words.
    for (const auto& row : SleepRules::stageRows(night, usual))
        bars->addWidget(new StageBar(
            {row.name, row.minutes, row.share, SleepRules::color(row.ink, pal()), row.usual, row.maximum},
            c));
    body->addLayout(bars);
    const auto chips = SleepRules::landmarkChips(night);
    if (!chips.empty()) body->addLayout(chipRow(chips, c));
    return c;
}

QWidget* restorative(const SleepNight& night, QWidget* parent) {
    kit::Card* c = kit::Card::stack(QStringLiteral("sleepRestorative"), 10, parent);
    auto* body = c->content();
    // One result feeds the headline, the split bar and both legends, which keeps the total and its
    // parts from disagreeing.
    const SleepRules::Restorative r = SleepRules::restorative(night);
    body->addWidget(new kit::CardTitle(QStringLiteral("Restorative sleep"), std::nullopt, c));
    auto* headline = new QHBoxLayout;
    headline->setSpacing(8);
    auto* total = primary(r.total, kit::displayFont(28, QFont::DemiBold), c);
    total->setObjectName(QStringLiteral("restorativeTotal"));
    headline->addWidget(total, 0, Qt::AlignBaseline);
    // The share can be missing; the total then stands alone in the headline, with no placeholder
    // beside it.
    if (r.share) {
        auto* share = toned(*r.share, kit::textFont(kit::TextStyle::Body), Ink::Secondary, c);
        share->setObjectName(QStringLiteral("restorativeShare"));
        headline->addWidget(share, 0, Qt::AlignBaseline);
    }
    headline->addStretch(1);
    body->addLayout(headline);
    body->addWidget(new SplitBar(r.deepFraction, c));
    auto* legends = new QHBoxLayout;
    legends->addWidget(
        legend(QStringLiteral("Deep"), kit::HealthFormat::duration(r.deep), kit::HealthFormat::deep(), c));
    legends->addStretch(1);
    legends->addWidget(
        legend(QStringLiteral("REM"), kit::HealthFormat::duration(r.rem), kit::HealthFormat::rem(), c));
    body->addLayout(legends);
    auto* note =
        toned(SleepRules::kRestorativeNote, kit::textFont(kit::TextStyle::Caption), Ink::Secondary, c);
    note->setWordWrap(true);
    body->addWidget(note);
    // The stretch takes up spare height, so the contents stay at the top when the card is made
    // taller than they need, for example beside a taller one.
    body->addStretch(1);
    return c;
}

// ---- Vitals and morning ----

QWidget* vitals(const SleepNight& night, const std::vector<SleepNight>& nights, QWidget* parent) {
    kit::Card* c = kit::Card::stack(QStringLiteral("sleepVitals"), 12, parent);
    auto* body = c->content();
    body->addWidget(
        new kit::CardTitle(QStringLiteral("Overnight vitals"), QStringLiteral("vs your 14-night usual"), c));
    // A divider goes before every row but the first, which puts lines only between rows: three
    // vitals get two dividers, one vital gets none.
    bool first = true;
    for (const auto& vital : SleepRules::vitals(night, nights)) {
        if (!first) body->addWidget(kit::divider(c));
        first = false;
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(toned(vital.name, kit::textFont(kit::TextStyle::Body), Ink::Secondary, c), 0,
                       Qt::AlignBaseline);
        row->addStretch(1);
        auto* value = primary(vital.value, kit::textFont(kit::TextStyle::Callout, QFont::DemiBold), c);
        value->setObjectName(QStringLiteral("vital-") + vital.name);
        row->addWidget(value, 0, Qt::AlignBaseline);
        // Without a difference no label is added and no space is held for it, so that row's value
        // moves out to the trailing edge.
        if (vital.difference) {
            auto* diff =
                toned(vital.difference->text, kit::textFont(kit::TextStyle::Caption, QFont::DemiBold),
                      vital.difference->ink, c);
            diff->setObjectName(QStringLiteral("vitalDiff-") + vital.name);
            // The fixed width lines up the values of all rows that have a difference, whether its
            // text is short or long.
            diff->setFixedWidth(40);
            diff->setAlignment(Qt::AlignRight);
            row->addWidget(diff, 0, Qt::AlignBaseline);
        }
        body->addLayout(row);
    }
    body->addStretch(1);
    return c;
}

// Shows the recovery score with its label above one bar for each component. With no components the
// card is just its header.
QWidget* morning(const MorningRecovery& recovery, QWidget* parent) {
    kit::Card* c = kit::Card::stack(QStringLiteral("sleepMorning"), 12, parent);
    auto* body = c->content();
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(
        primary(QStringLiteral("What it bought you"), kit::textFont(kit::TextStyle::Headline), c));
    titles->addWidget(toned(QStringLiteral("Recovery the next morning, and what went into it"),
                            kit::textFont(kit::TextStyle::Caption), Ink::Secondary, c));
    header->addLayout(titles);
    header->addStretch(1);
    auto* score = primary(QString::number(recovery.score), kit::displayFont(28, QFont::DemiBold), c);
    score->setObjectName(QStringLiteral("morningScore"));
    header->addWidget(score, 0, Qt::AlignBaseline);
    // The label's ink comes from the numeric score, not from the label's words, so a new wording
    // needs no change to the colours.
    auto* label = toned(recovery.label, kit::textFont(kit::TextStyle::Callout, QFont::DemiBold),
                        SleepRules::scoreInk(double(recovery.score)), c);
    label->setObjectName(QStringLiteral("morningLabel"));
    header->addWidget(label, 0, Qt::AlignBaseline);
    body->addLayout(header);
    for (const auto& part : recovery.components) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        auto* name = toned(SleepRules::componentName(part.name), kit::textFont(kit::TextStyle::Callout),
                           Ink::Secondary, c);
        // The name is fixed at 120 and the value at 28, so every bar starts and ends at the same
        // place. With 400 to share and two gaps of 10, the bar gets 400 - 120 - 28 - 20 = 232.
        name->setFixedWidth(120);
        row->addWidget(name);
        // Length and colour both come from the same component value: barFraction turns it into a
        // part of the width, and scoreInk picks the ink.
        row->addWidget(new ScoreBar(SleepRules::barFraction(part.value),
                                    SleepRules::color(SleepRules::scoreInk(part.value), pal()), c),
                       1, Qt::AlignVCenter);
        const QString whole = SleepRules::componentValue(part.value);
        auto* value = primary(whole, kit::textFont(kit::TextStyle::Caption, QFont::DemiBold), c);
        // The object name uses the component's own name, not the wording shown on the card, so a
        // lookup doesn't depend on that wording.
        value->setObjectName(QStringLiteral("component-") + part.name);
        value->setFixedWidth(28);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(value);
        body->addLayout(row);
    }
    return c;
}

// ---- Need and debt ----

QWidget* week(const SleepNight& night, const std::vector<SleepNight>& nights, QWidget* parent) {
    kit::Card* c = kit::Card::stack(QStringLiteral("sleepWeek"), 12, parent);
    auto* body = c->content();
    // The week is worked out once, and the need line, the chart, its tips and the chips all read
    // this result, so they describe the same days.
    const SleepInsights::DebtWeek w = SleepInsights::week(night, nights);
    auto* header = new QVBoxLayout;
    header->setSpacing(2);
    header->addWidget(primary(QStringLiteral("The week"), kit::textFont(kit::TextStyle::Headline), c));
    auto* need = toned(SleepRules::needLine(w), kit::textFont(kit::TextStyle::Caption), Ink::Secondary, c);
    need->setObjectName(QStringLiteral("weekNeed"));
    need->setWordWrap(true);
    header->addWidget(need);
    body->addLayout(header);
    const QString shown = night.date;
    // The week and the date are captured by value because the factory can run after this function
    // has returned, when `night` may be gone. The palette is read inside, so each chart is
    // coloured for the palette in force when it is made.
    const kit::ChartFactory factory = [w, shown]() -> QWidget* {
        auto* view = new kit::ChartView(SleepRules::weekChart(w, shown, QApplication::palette()));
        view->setObjectName(QStringLiteral("weekChartView"));
        // The null last argument means this chart has no pick action; the history chart passes one
        // in the same place.
        kit::attachChartTips(view, SleepRules::weekTips(w, QApplication::palette()),
                             kit::ChartTipMatch::Column, nullptr);
        return view;
    };
    auto* chartBox = new kit::ExpandableChart(QStringLiteral("The week"), 140, std::nullopt, factory, c);
    chartBox->setObjectName(QStringLiteral("weekChart"));
    body->addWidget(chartBox);
    body->addLayout(chipRow(SleepRules::weekChips(w), c));
    return c;
}

// ---- Comparison and history ----

QWidget* compare(const SleepNight& night, const std::vector<SleepNight>& nights, QWidget* parent) {
    // Returns null when there is nothing to compare with, so the caller must check before adding
    // the result to a layout. The test comes before the card is made, so no empty card is left
    // under `parent`.
    const auto comparison = SleepInsights::comparison(night, nights);
    if (!comparison) return nullptr;
    kit::Card* c = kit::Card::stack(QStringLiteral("sleepCompare"), 10, parent);
    auto* body = c->content();
    body->addWidget(new kit::CardTitle(QStringLiteral("How it compares"), std::nullopt, c));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    const QFont caption = kit::textFont(kit::TextStyle::Caption);
    grid->addWidget(toned(QStringLiteral("Asleep"), caption, Ink::Secondary, c), 0, 1, Qt::AlignRight);
    grid->addWidget(toned(QStringLiteral("Deep"), caption, Ink::Secondary, c), 0, 2, Qt::AlignRight);
    // Grid row 0 holds the column headings, so the data starts at 1, and the same number ends the
    // object names: the first row has "compareLabel1", "compareAsleep1" and "compareDeep1".
    int r = 1;
    for (const auto& row : SleepRules::compareRows(night, *comparison)) {
        const bool first = r == 1;
        const QFont font = kit::textFont(kit::TextStyle::Callout, first ? QFont::DemiBold : QFont::Normal);
        // The first row stands out, DemiBold and in the primary ink throughout. In later rows the
        // label is secondary and the figures stay primary.
        auto cell = [&](const QString& value, bool label) {
            return first || !label ? primary(value, font, c) : toned(value, font, Ink::Secondary, c);
        };
        auto* name = cell(row.label, true);
        name->setObjectName(QStringLiteral("compareLabel%1").arg(r));
        auto* asleep = cell(row.asleep, false);
        asleep->setObjectName(QStringLiteral("compareAsleep%1").arg(r));
        auto* deep = cell(row.deep, false);
        deep->setObjectName(QStringLiteral("compareDeep%1").arg(r));
        grid->addWidget(name, r, 0, Qt::AlignLeft);
        grid->addWidget(asleep, r, 1, Qt::AlignRight);
        grid->addWidget(deep, r, 2, Qt::AlignRight);
        ++r;
    }
    // Column 3 holds nothing and takes all the spare width, so the three real columns stay close
    // together instead of spreading over the card.
    grid->setColumnStretch(3, 1);
    body->addLayout(grid);
    return c;
}

namespace {

// Returns a widget and not a bare layout, so the chart factory can put it above each chart it
// makes.
QWidget* stageLegend(QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // The dots take their colours straight from HealthFormat, as the restorative card does, so a
    // stage has the same colour in both legends.
    const std::array<std::pair<const char*, QColor>, 4> stages = {{
        {"Deep", kit::HealthFormat::deep()},
        {"Core", kit::HealthFormat::core()},
        {"REM", kit::HealthFormat::rem()},
        {"Awake", kit::HealthFormat::awake()},
    }};
    for (const auto& [name, color] : stages) {
        auto* item = new QHBoxLayout;
        item->setSpacing(5);
        auto* dot = new kit::Panel(color, 4, row);
        dot->setFixedSize(8, 8);
        item->addWidget(dot, 0, Qt::AlignVCenter);
        item->addWidget(
            toned(QString::fromLatin1(name), kit::textFont(kit::TextStyle::Caption2), Ink::Secondary, row));
        layout->addLayout(item);
    }
    layout->addStretch(1);
    return row;
}

} // namespace

// `tips` is dereferenced without a check when a chart is made, so it must not be null. `pick` is
// handed to the chart's tips as the action for a chosen night and takes a string.
QWidget* history(const std::vector<SleepNight>& nights, const QString& shownDate,
                 std::shared_ptr<const std::vector<kit::ChartTip>> tips,
                 std::function<void(const QString&)> pick, QWidget* parent) {
    kit::Card* c = kit::Card::stack(QStringLiteral("sleepHistory"), 12, parent);
    auto* body = c->content();
    const QString title = SleepRules::historyTitle(nights);
    body->addWidget(new kit::CardTitle(title, SleepRules::historyDetail(nights), c));
    // One copy of the chart's data, shared by the card's chart and the sheet's.
    auto spec = std::make_shared<const kit::ChartSpec>(SleepRules::historyChart(nights, shownDate, pal()));
    // The spec and the tips are captured as shared pointers, so copying the factory copies no
    // chart data, and both stay alive for as long as some copy of the factory does. The spec was
    // coloured once, when the card was built, so a chart made later has the same colours as the
    // first.
    const kit::ChartFactory factory = [spec, tips, pick]() -> QWidget* {
        // The box is made without a parent, so whoever calls the factory has to take it over. It
        // holds legend and chart together, which puts the legend with every chart the factory
        // makes.
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        column->addWidget(stageLegend(box));
        auto* view = new kit::ChartView(*spec, box);
        view->setObjectName(QStringLiteral("historyChartView"));
        kit::attachChartTips(view, *tips, kit::ChartTipMatch::Column, pick);
        // The chart alone has a stretch, so it takes the extra height when the box grows and the
        // legend keeps its own.
        column->addWidget(view, 1);
        return box;
    };
    // The card's heading and the expandable chart are given the same title string, so the two
    // can't drift apart.
    auto* chartBox = new kit::ExpandableChart(title, 190, std::nullopt, factory, c);
    chartBox->setObjectName(QStringLiteral("historyChart"));
    body->addWidget(chartBox);
    body->addWidget(toned(QStringLiteral("Click a night to open it."), kit::textFont(kit::TextStyle::Caption),
                          Ink::Secondary, c));
    return c;
}

} // namespace SleepCards

} // namespace vitrel
