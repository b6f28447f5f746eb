/*
 * Builds the stacked cards that present one workout, turning a session and the health board into a
 * column of Qt widgets. The wording comes from TrainingText, the chart specs and heart zones from
 * TrainingCharts, and the comparisons with other days from WorkoutInsights, so what is left here
 * is layout and the choice of what to show. addAll() fixes the order of the cards and feeds each
 * builder the slice of the board it needs. Builders for optional content return nullptr when the
 * session has nothing to show, and addAll() skips those. Nothing is cached between calls: a new
 * session needs a new set of widgets.
 */
#include "app/pages/training/TrainingCards.h"

#include "app/kit/chart/ChartTipLayer.h"
#include "app/kit/chart/ChartView.h"
#include "app/kit/chart/ExpandableChart.h"
#include "app/kit/format/HealthFormat.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/symbols/Symbols.h"
#include "app/kit/widgets/Card.h"
#include "app/kit/widgets/CardTitle.h"
#include "app/kit/widgets/ClickableCard.h"
#include "app/kit/widgets/Divider.h"
#include "app/pages/training/TrainingCharts.h"
#include "app/pages/training/TrainingText.h"
#include "app/pages/training/TrainingWidgets.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QObject>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vitrel::TrainingCards {

using namespace TrainingWidgets;
namespace Text = TrainingText;

namespace {

// The label is fixed at the size of its pixmap, so a layout can neither stretch nor squeeze it.
// The symbol's name is kept as a property because it cannot be read back from the pixmap.
QLabel* symbolLabel(const QString& symbol, int size, QWidget* parent) {
    auto* icon = new QLabel(parent);
    icon->setProperty("symbol", symbol);
    icon->setPixmap(kit::symbolIcon(symbol).pixmap(size, size));
    icon->setFixedSize(size, size);
    return icon;
}

// The workout's symbol on a faint white circle.
QLabel* symbolBubble(const QString& symbol, QWidget* parent) {
    // The pixmap is allocated in device pixels but painted in logical ones: at a ratio of 2 it
    // holds 72 by 72 pixels, while the drawing below still works in a 36 by 36 square. Without a
    // parent there is no screen to ask, so the ratio falls back to 1.
    const qreal ratio = parent ? parent->devicePixelRatioF() : 1.0;
    QPixmap bubble(QSize(36, 36) * ratio);
    bubble.setDevicePixelRatio(ratio);
    // A new QPixmap has undefined contents, so the corners outside the circle must be cleared
    // before painting.
    bubble.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is handed to the label; a pixmap
        // should not be copied while it is still being painted on.
        QPainter p(&bubble);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kit::Design::white(0.12));
        p.drawEllipse(QRectF(0, 0, 36, 36));
        // An 18-pixel icon in a 36-pixel circle leaves (36 - 18) / 2 = 9 on each side, hence the
        // offset. Changing either size means changing all three numbers.
        p.drawPixmap(QPointF(9, 9), kit::symbolIcon(symbol).pixmap(QSize(18, 18), ratio));
    }
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("trainingSymbol"));
    label->setProperty("symbol", symbol);
    label->setPixmap(bubble);
    label->setFixedSize(36, 36);
    return label;
}

// The shared start of the titled cards. The name is read as Latin-1, so pass plain ASCII literals.
kit::Card* trainingCard(int padding, int spacing, const char* name, QWidget* parent) {
    auto* c = new kit::Card(padding, parent);
    c->setObjectName(QLatin1String(name));
    c->content()->setSpacing(spacing);
    return c;
}

// One cell of the fact strip: a small key, its value and, when there is one, a note, all centred.
// The three labels are joined into one accessible name so that the cell can be announced as a
// whole.
QWidget* fact(const Text::Fact& f, QWidget* parent) {
    auto* cell = new QWidget(parent);
    cell->setObjectName(QStringLiteral("heroFact"));
    cell->setAccessibleName(f.key + u' ' + f.value + (f.note ? u' ' + *f.note : QString()));
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(4, 0, 4, 0);
    column->setSpacing(2);
    // Both tuples must have exactly the same type for the braced list to compile, so the opacity
    // has to stay 1.0; a plain 1 would make the second tuple hold an int.
    for (auto [text, font, opacity] :
         {std::tuple{f.key, kit::textFont(kit::TextStyle::Caption2, QFont::DemiBold), 0.55},
          std::tuple{f.value, kit::textFont(kit::TextStyle::Callout, QFont::DemiBold), 1.0}}) {
        auto* l = whiteLabel(text, font, opacity, cell);
        l->setAlignment(Qt::AlignCenter);
        column->addWidget(l);
    }
    if (f.note) {
        auto* l = whiteLabel(*f.note, kit::textFont(kit::TextStyle::Caption2), 0.55, cell);
        l->setAlignment(Qt::AlignCenter);
        column->addWidget(l);
    }
    // The stretch takes up spare height below the text, so cells without a note keep their key and
    // value level with neighbours that have one.
    column->addStretch(1);
    return cell;
}

// Lays the facts side by side in equal shares of the width. The caller leaves the strip out when
// the list is empty, since an empty one would still be a padded panel.
QWidget* trainingFacts(const std::vector<Text::Fact>& facts, QWidget* parent) {
    auto* strip = new kit::Panel(kit::Design::white(0.07), kit::Design::white(0.07), 12, parent);
    strip->setObjectName(QStringLiteral("heroFacts"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 10, 0, 10);
    row->setSpacing(0);
    for (size_t i = 0; i < facts.size(); ++i) {
        // Rules go between cells only, so three facts get two rules. They have no stretch factor
        // and a fixed size, which leaves the remaining width to the cells.
        if (i > 0) {
            auto* rule = new kit::Panel(kit::Design::white(0.12), kit::Design::white(0.12), 0, strip);
            rule->setFixedSize(1, 34);
            row->addWidget(rule, 0, Qt::AlignVCenter);
        }
        row->addWidget(fact(facts[i], strip), 1);
    }
    return strip;
}

// Wraps a chart in an ExpandableChart, which gets a recipe for the view and not a finished view.
QWidget* chartIn(const QString& title, int height, kit::ChartSpec spec, std::vector<kit::ChartTip> tips,
                 QWidget* parent) {
    // The lambda owns the spec and tips, so they outlive this call. It is not mutable, so its
    // captures are const and are not used up: each call can build another complete view. The view
    // is created without a parent, so whoever calls the lambda must take ownership of it.
    auto make = [spec = std::move(spec), tips = std::move(tips)]() -> QWidget* {
        auto* view = new kit::ChartView(spec);
        kit::attachChartTips(view, tips, kit::ChartTipMatch::Column, nullptr);
        return view;
    };
    return new kit::ExpandableChart(title, height, std::nullopt, std::move(make), parent);
}

// The zone breakdown under the heart chart. The rows are built whether or not the profile yields
// zones; missing zones only remove the maximum heart rate note and pass no floors to the rows.
QWidget* zonesBlock(const TrainingSession& session, const std::optional<TrainingCharts::Zones>& zones,
                    QWidget* parent) {
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("zones"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The divider belongs to the block, so it disappears with it when effort() leaves the zones
    // out.
    column->addWidget(kit::divider(block));
    auto* head = new QHBoxLayout;
    head->addWidget(label(QStringLiteral("TIME IN ZONES"), kit::TextStyle::Caption2, QFont::Bold,
                          kit::Tone::Secondary, block));
    head->addStretch(1);
    if (zones) {
        auto* note =
            label(Text::maxHrNote(zones->maximum), kit::TextStyle::Caption2, kit::Tone::Secondary, block);
        note->setObjectName(QStringLiteral("maxHrNote"));
        head->addWidget(note);
    }
    column->addLayout(head);
    auto* rows = new QVBoxLayout;
    rows->setSpacing(8);
    // The optional type is spelled out because the floors and std::nullopt have no common type for
    // the conditional operator.
    const std::optional<Text::Floors> floors =
        zones ? std::optional<Text::Floors>(zones->floors) : std::nullopt;
    for (const Text::ZoneRow& row : Text::zoneRows(session, floors)) {
        auto* view = new ZoneRowView(row, block);
        view->setObjectName(QStringLiteral("zoneRow"));
        rows->addWidget(view);
    }
    column->addLayout(rows);
    return block;
}

} // namespace

// The banner at the top: name and source beside the symbol, then the time, the headline figure and
// the facts. It is built for every session, so the texts it asks for must cope with sparse data.
QWidget* hero(const TrainingSession& session, QWidget* parent) {
    auto* panel = new kit::Panel(heroTop(), heroBottom(), 18, parent);
    panel->setObjectName(QStringLiteral("trainingHero"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    auto* titleRow = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* name = whiteLabel(session.name, kit::textFont(kit::TextStyle::Title3, QFont::DemiBold), 1, panel);
    name->setObjectName(QStringLiteral("heroName"));
    names->addWidget(name);
    auto* source = whiteLabel(Text::source(session), kit::textFont(kit::TextStyle::Caption), 0.6, panel);
    source->setObjectName(QStringLiteral("heroSource"));
    names->addWidget(source);
    titleRow->addLayout(names);
    titleRow->addStretch(1);
    titleRow->addWidget(symbolBubble(kit::HealthFormat::symbol(session.name), panel));
    column->addLayout(titleRow);

    auto* when = whiteLabel(Text::when(session).toUpper(),
                            kit::textFont(kit::TextStyle::Caption, QFont::DemiBold), 0.7, panel);
    when->setObjectName(QStringLiteral("heroWhen"));
    column->addWidget(when);

    auto* headline = new Headline(Text::primary(session), Text::loadBadge(session), panel);
    headline->setObjectName(QStringLiteral("heroHeadline"));
    column->addWidget(headline);

    // A session without facts gets no strip at all, so no empty panel is left under the headline.
    if (const auto facts = Text::heroFacts(session); !facts.empty())
        column->addWidget(trainingFacts(facts, panel));
    return panel;
}

// A clickable row that runs the given callback. The callback may be empty; the row is then still
// shown but a click does nothing.
QWidget* askRow(std::function<void()> ask, QWidget* parent) {
    auto* c = new kit::ClickableCard(14, parent);
    // Invoking an empty std::function throws, so it is never connected. The card is both sender
    // and context, so the connection ends with it.
    if (ask) QObject::connect(c, &kit::ClickableCard::clicked, c, std::move(ask));
    c->setObjectName(QStringLiteral("trainingAsk"));
    c->setAccessibleName(QStringLiteral("Ask about this workout"));
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(symbolLabel(QStringLiteral("sparkles"), 16, c));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(label(QStringLiteral("Ask about this workout"), kit::TextStyle::Callout, QFont::DemiBold,
                           kit::Tone::Primary, c));
    texts->addWidget(label(QStringLiteral("Starts a chat with this session and the night after"),
                           kit::TextStyle::Caption, kit::Tone::Secondary, c));
    // The texts take all the spare width, which pushes the chevron to the far edge.
    row->addLayout(texts, 1);
    auto* chevron = symbolLabel(QStringLiteral("chevron.right"), 12, c);
    chevron->setEnabled(false); // drawn faint, as the tertiary colour
    row->addWidget(chevron);
    c->content()->addLayout(row);
    return c;
}

// Returns nullptr when the session has no effort to show, so check the result before adding it to
// a layout. Average, peak, chart and zones are each optional within the card.
QWidget* effort(const TrainingSession& session, const PersonProfile& profile, QWidget* parent) {
    if (!Text::showsEffort(session)) return nullptr;
    auto* c = trainingCard(16, 12, "effortCard", parent);
    auto* head = new QHBoxLayout;
    head->addWidget(label(QStringLiteral("Effort"), kit::TextStyle::Headline, kit::Tone::Primary, c), 0,
                    Qt::AlignBottom);
    head->addStretch(1);
    if (const auto avg = Text::averageText(session)) {
        auto* l = label(*avg, kit::TextStyle::Callout, QFont::DemiBold, kit::Tone::Primary, c);
        l->setObjectName(QStringLiteral("effortAverage"));
        head->addWidget(l, 0, Qt::AlignBottom);
    }
    if (const auto peak = Text::peakText(session)) {
        auto* l = label(*peak, kit::TextStyle::Callout, kit::Tone::Secondary, c);
        l->setObjectName(QStringLiteral("effortPeak"));
        head->addWidget(l, 0, Qt::AlignBottom);
    }
    c->content()->addLayout(head);

    // Worked out once and passed to the chart, its tips and the zone rows, so that all three agree
    // on the same limits.
    const auto zones = TrainingCharts::zonesFor(profile);
    const auto points = Text::points(session);
    // A line needs two points; with none or one the chart is left out and the rest of the card
    // stays.
    if (points.size() >= 2) {
        auto* chart =
            chartIn(QStringLiteral("Heart rate, ") + session.name, 170,
                    TrainingCharts::heartSpec(points, zones), TrainingCharts::heartTips(points, zones), c);
        chart->setObjectName(QStringLiteral("heartChart"));
        c->content()->addWidget(chart);
    }
    // The total decides this, not the profile: a session with time in zones shows the block even
    // when zones is empty.
    if (Text::zoneTotal(session) >= 1) c->content()->addWidget(zonesBlock(session, zones, c));
    return c;
}

// Shows what the night after looked like against the usual. The parameter hides the function's own
// name inside the body.
QWidget* cost(const WorkoutInsights::Cost& cost, QWidget* parent) {
    auto* c = trainingCard(16, 12, "costCard", parent);
    auto* head = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(
        label(QStringLiteral("What it cost you"), kit::TextStyle::Headline, kit::Tone::Primary, c));
    titles->addWidget(label(QStringLiteral("The night after · the tick is your 30-night usual"),
                            kit::TextStyle::Caption, kit::Tone::Secondary, c));
    head->addLayout(titles);
    head->addStretch(1);
    if (cost.verdict) {
        // The colour depends on the verdict as WorkoutInsights spells it, compared
        // case-sensitively before it is upper-cased for display. Any wording other than
        // "Expensive" gets the accent colour, so renaming that verdict there would silently lose
        // the orange.
        auto* badge = new Badge(cost.verdict->toUpper(), kit::textFont(kit::TextStyle::Caption, QFont::Bold),
                                *cost.verdict == QLatin1String("Expensive") ? orangeInk() : accentInk(), 0.12,
                                QMargins(8, 3, 8, 3), c);
        badge->setObjectName(QStringLiteral("costVerdict"));
        head->addWidget(badge, 0, Qt::AlignTop);
    }
    c->content()->addLayout(head);
    for (const WorkoutInsights::CostRow& row : cost.rows) {
        auto* view = new CostRowView(row, c);
        view->setObjectName(QStringLiteral("costRow-") + row.id);
        c->content()->addWidget(view);
    }
    return c;
}

// Has two forms: with a measured drop, a large number and a sentence about it; without one, only
// the reason it is missing. It never returns nullptr, so its half of the row is always filled.
QWidget* recovery(const TrainingSession& session, QWidget* parent) {
    auto* c = trainingCard(16, 8, "recoveryCard", parent);
    c->content()->addWidget(new kit::CardTitle(QStringLiteral("Heart-rate recovery"), std::nullopt, c));
    if (session.recoveryDrop) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        QFont big = kit::textFont(kit::TextStyle::Body, QFont::DemiBold);
        // The pixel size replaces the text style's own size, while the family and weight are kept.
        big.setPixelSize(28);
        auto* drop =
            label(Text::recoveryDrop(*session.recoveryDrop), kit::TextStyle::Body, kit::Tone::Primary, c);
        drop->setFont(big);
        drop->setObjectName(QStringLiteral("recoveryDrop"));
        row->addWidget(drop, 0, Qt::AlignBottom);
        auto* unit =
            label(QStringLiteral("bpm in the first minute"), kit::TextStyle::Body, kit::Tone::Secondary, c);
        // Bottom alignment lines up the label boxes, not the baselines. The margin of 4 lifts the
        // small text towards the baseline of the large number.
        unit->setContentsMargins(0, 0, 0, 4);
        unit->setWordWrap(true); // beside the comparison in a narrow window
        row->addWidget(unit, 1, Qt::AlignBottom);
        c->content()->addLayout(row);
    }
    // Beside a number the sentence is a smaller addition; on its own it is the card's main text
    // and gets the body size.
    auto* sentence =
        label(session.recoveryDrop ? Text::recoverySentence(*session.recoveryDrop)
                                   : Text::recoveryReason(session.hrrReason),
              session.recoveryDrop ? kit::TextStyle::Callout : kit::TextStyle::Body, kit::Tone::Secondary, c);
    sentence->setObjectName(QStringLiteral("recoverySentence"));
    sentence->setWordWrap(true);
    c->content()->addWidget(sentence);
    c->content()->addStretch(1);
    return c;
}

// A small table with a heading row and one line per entry of compareRows(). The first entry is
// styled as this session, so that function must keep returning it first.
QWidget* compare(const TrainingSession& session, const WorkoutInsights::Comparison& comparison,
                 QWidget* parent) {
    auto* c = trainingCard(16, 8, "compareCard", parent);
    c->content()->addWidget(new kit::CardTitle(Text::compareTitle(session), std::nullopt, c));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(6);
    const Qt::Alignment trailing = Qt::AlignRight | Qt::AlignVCenter;
    grid->addWidget(label(QString(), kit::TextStyle::Caption, kit::Tone::Secondary, c), 0, 0);
    grid->addWidget(label(QStringLiteral("Load"), kit::TextStyle::Caption, kit::Tone::Secondary, c), 0, 1,
                    trailing);
    grid->addWidget(label(QStringLiteral("Time"), kit::TextStyle::Caption, kit::Tone::Secondary, c), 0, 2,
                    trailing);
    const auto rows = Text::compareRows(session, comparison);
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool mine = i == 0;
        const QFont::Weight weight = mine ? QFont::DemiBold : QFont::Normal;
        // Row 0 holds the headings, so entry 0 lands in grid row 1.
        const int r = int(i) + 1;
        auto* name = label(rows[i].label, kit::TextStyle::Callout, weight,
                           mine ? kit::Tone::Primary : kit::Tone::Secondary, c);
        name->setObjectName(QStringLiteral("compareLabel"));
        grid->addWidget(name, r, 0);
        auto* load = label(rows[i].load, kit::TextStyle::Callout, weight, kit::Tone::Primary, c);
        load->setObjectName(QStringLiteral("compareLoad"));
        grid->addWidget(load, r, 1, trailing);
        auto* time = label(rows[i].time, kit::TextStyle::Callout, weight, kit::Tone::Primary, c);
        time->setObjectName(QStringLiteral("compareTime"));
        grid->addWidget(time, r, 2, trailing);
    }
    // Column 3 is empty and soaks up the spare width, which keeps the figures close to their
    // labels.
    grid->setColumnStretch(3, 1);
    c->content()->addLayout(grid);
    c->content()->addStretch(1);
    return c;
}

// The detail text, bars and tips all read the same list of days, so they cannot disagree. Unlike
// effort() and felt(), this returns a card for every session.
QWidget* week(const TrainingSession& session, const std::vector<TrainingSession>& sessions, QWidget* parent) {
    const auto days = WorkoutInsights::weekLoad(session, sessions);
    auto* c = trainingCard(16, 12, "weekCard", parent);
    c->content()->addWidget(
        new kit::CardTitle(QStringLiteral("This week's load"), Text::weekDetail(days), c));
    auto* chart = chartIn(QStringLiteral("This week's load"), 120,
                          TrainingCharts::weekSpec(days, session.date), TrainingCharts::weekTips(days), c);
    chart->setObjectName(QStringLiteral("weekChart"));
    c->content()->addWidget(chart);
    return c;
}

// Returns nullptr when there is nothing to show. The rating and the notes are independent, and
// either can appear without the other.
QWidget* felt(const TrainingSession& session, QWidget* parent) {
    if (!Text::showsFelt(session)) return nullptr;
    auto* c = trainingCard(16, 8, "feltCard", parent);
    c->content()->addWidget(new kit::CardTitle(QStringLiteral("How it felt"), std::nullopt, c));
    if (session.rpe) {
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        auto* bars = new EffortBars(*session.rpe, c);
        bars->setObjectName(QStringLiteral("effortBars"));
        row->addWidget(bars, 1, Qt::AlignVCenter);
        auto* text = label(Text::effortText(*session.rpe), kit::TextStyle::Callout, QFont::DemiBold,
                           kit::Tone::Primary, c);
        text->setObjectName(QStringLiteral("effortText"));
        text->setContentsMargins(8, 0, 0, 0);
        row->addWidget(text);
        c->content()->addLayout(row);
    }
    // Notes that are present but empty are treated like missing ones, so no blank label adds
    // spacing.
    if (session.notes && !session.notes->isEmpty()) {
        auto* notes = label(*session.notes, kit::TextStyle::Body, kit::Tone::Secondary, c);
        notes->setObjectName(QStringLiteral("feltNotes"));
        notes->setWordWrap(true);
        c->content()->addWidget(notes);
    }
    return c;
}

// Creates the cards top to bottom and adds them to the column, with the given parent as their
// owner. Call it on an emptied column, since it only appends.
void addAll(QVBoxLayout* column, QWidget* parent, const TrainingSession& session, const HealthBoard& board,
            std::function<void()> ask) {
    column->addWidget(hero(session, parent));
    column->addWidget(askRow(std::move(ask), parent));
    // The null check matters because a layout cannot hold a null widget.
    if (QWidget* card = effort(session, board.profile, parent)) column->addWidget(card);
    // The variable is called result because naming it cost would hide the function called on the
    // next line.
    if (const auto result = WorkoutInsights::cost(session, board.nights))
        column->addWidget(cost(*result, parent));

    // Recovery and comparison side by side, ending level at the bottom.
    auto* pair = new QWidget(parent);
    pair->setObjectName(QStringLiteral("recoveryRow"));
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    // The comparison keeps the width its title and grid ask for; the
    // recovery card, whose sentences wrap, takes the rest.
    row->addWidget(recovery(session, pair), 1);
    // Without a comparison the recovery card is alone in the row and its stretch gives it the full
    // width.
    if (const auto result = WorkoutInsights::comparison(session, board.sessions))
        row->addWidget(compare(session, *result, pair), 0);
    column->addWidget(pair);

    column->addWidget(week(session, board.sessions, parent));
    if (QWidget* card = felt(session, parent)) column->addWidget(card);
}

} // namespace vitrel::TrainingCards
