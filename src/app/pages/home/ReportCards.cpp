/*
 * Builds a header and one card per report run, and sends each click back to the model. The static
 * rules turn a run into wording and yes-or-no choices, and card() lays the results out, so text
 * can change without touching layout. Runs are read once, while the widget is constructed, and
 * nothing here refreshes a card afterwards. Opening, hiding and the ready state go through
 * HomeModel and are keyed by the run's id.
 */
#include "app/pages/home/ReportCards.h"

#include "app/kit/ink/InkOnFill.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Tone.h"
#include "app/kit/keys/MenuKey.h"
#include "app/kit/widgets/ClampedLabel.h"
#include "app/kit/widgets/ClickableCard.h"
#include "app/kit/widgets/ReadyMark.h"
#include "app/model/AppModel.h"
#include "app/model/HomeModel.h"
#include "app/model/Place.h"
#include "app/pages/home/HomeParts.h"
#include "report/records/ReportFormat.h"
#include "report/records/ReportHydrator.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vitrel {

using namespace HomeParts;

namespace {

// One card: the whole card is the button; its menu hides the run.
class RunCard : public kit::ClickableCard {
public:
    RunCard(std::function<void()> hide, QWidget* parent)
        : ClickableCard(14, parent), m_hide(std::move(hide)) {}

protected:
    // Home may be made anew while the menu is open (a run that finishes):
    // the menu goes with the card, and its action runs only on a card that stands.
    void contextMenuEvent(QContextMenuEvent* event) override {
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("reportCardMenu"));
        QAction* hide = menu->addAction(QStringLiteral("Hide this report"));
        connect(hide, &QAction::triggered, this, [this] { m_hide(); });
        kit::popUpMenu(menu, this, event->globalPos());
        // Accepting stops Qt from offering the same right-click to the parent widgets.
        event->accept();
    }

private:
    std::function<void()> m_hide;
};

// The white "NEW" on an accent rounded rectangle.
class NewBadge : public QWidget {
public:
    explicit NewBadge(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("reportNew"));
        setAccessibleName(QStringLiteral("NEW"));
        const QFontMetricsF fm(font());
        // The text is measured once, here, and rounded up so no letter is clipped: a width of 24.3
        // becomes 25, plus 10 for the sides. The fixed size also keeps the stretching top line
        // beside it from squeezing it.
        setFixedSize(int(std::ceil(fm.horizontalAdvance(QStringLiteral("NEW")))) + 10, int(std::ceil(fm.height())) + 4);
    }
    // Hides QWidget::font(), so the constructor's measuring and paintEvent() use the same font
    // whatever the widget inherits.
    QFont font() const { return kit::textFont(kit::TextStyle::Caption2, QFont::Bold); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath back;
        back.addRoundedRect(QRectF(rect()), 4, 4);
        p.fillPath(back, kit::Design::accent(palette()));
        p.setPen(kit::InkOnFill::mark(this, Qt::white, kit::Design::accent(palette()),
                                      kit::Design::card(palette())));
        p.setFont(font());
        p.drawText(QRectF(rect()), Qt::AlignCenter, QStringLiteral("NEW"));
    }
};

} // namespace

bool ReportCards::isQuiet(const ReportRun& run) {
    return run.status == ReportRun::Status::stable || run.status == ReportRun::Status::insufficientData;
}

// Meant for runs that pass isQuiet(); any other status would fall through to the "Nothing new to
// act on." ending. With 3 of 7 nights covered it gives "Not enough data yet: 3 of 7 nights."
QString ReportCards::quietLine(const ReportRun& run) {
    if (run.status == ReportRun::Status::insufficientData) {
        const auto& c = run.gate.coverage;
        return QStringLiteral("Not enough data yet: ") + QString::number(c.have) + QStringLiteral(" of ") +
               QString::number(c.need) + u' ' + c.unit + u'.';
    }
    return run.headline() + QStringLiteral(" Nothing new to act on.");
}

// A run without blocks is treated as an empty list and yields no tile. The tile is returned by
// value because the hydrated blocks live only as long as this call.
std::optional<HydratedBlock::Tile> ReportCards::firstTile(const ReportRun& run) {
    const QList<HydratedBlock> blocks =
        ReportHydrator::hydrate(run.blocks().value_or(QList<ReportBlock>{}), run.input.registry);
    for (const HydratedBlock& block : blocks) {
        if (const auto* tiles = block.as<HydratedBlock::Tiles>()) {
            // The first tiles block decides: when it is empty the search ends, even if a later
            // block has tiles.
            if (tiles->tiles.isEmpty()) return std::nullopt;
            return tiles->tiles.front();
        }
    }
    return std::nullopt;
}

// A change outranks the value it belongs to. With delta "+12%", label "Steps" and value "8,400"
// the pair is "+12%" and "Steps 8,400"; without a delta it is "8,400" and "Steps".
std::pair<QString, QString> ReportCards::tileTexts(const HydratedBlock::Tile& tile) {
    if (tile.delta) return {*tile.delta, tile.label + u' ' + tile.value};
    return {tile.value, tile.label};
}

QString ReportCards::topLine(const ReportRun& run) {
    return run.routineName.toUpper() + QStringLiteral(" \u00b7 ") + ReportFormat::period(run.from, run.to).toUpper();
}

// Quiet runs get no badge even when unseen, since there is nothing in them to act on.
bool ReportCards::showsBadge(const ReportRun& run) {
    return !isQuiet(run) && !run.seen;
}

ReportCards::ReportCards(const std::vector<ReportRun>& runs, HomeModel& home, QWidget* parent)
    : QWidget(parent), m_home(home) {
    setObjectName(QStringLiteral("reportCards"));
    setMaximumWidth(kMaxWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->addWidget(new kit::InkLabel(QStringLiteral("Reports"), kit::textFont(kit::TextStyle::Headline),
                                        primaryInk(), this));
    header->addStretch(1);
    auto* all = linkLabel(
        QStringLiteral("All routines \u203a"), kit::textFont(kit::TextStyle::Callout),
        [this] { m_home.open(Place::routines()); }, this);
    all->setObjectName(QStringLiteral("allRoutines"));
    all->setWordWrap(false);
    header->addWidget(all);
    column->addLayout(header);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // Equal stretch gives the cards equal claims on the width, and top alignment keeps a short
    // quiet card from growing to the height of its neighbour.
    for (const auto& run : runs)
        row->addWidget(card(run), 1, Qt::AlignTop);
    column->addLayout(row);
}

// Builds from top to bottom and returns early for the shorter forms: a quiet card ends after its
// sentence, an ordinary one after its link, and a ready one goes on to the foot with the mark.
QWidget* ReportCards::card(const ReportRun& run) {
    // The handlers below run long after this call, so they hold a copy of the id and not the
    // reference to the run.
    const QString id = run.id;
    auto* card = new RunCard([this, id] { m_home.app().hideReport(id); }, this);
    connect(card, &kit::ClickableCard::clicked, this, [this, id] { m_home.open(Place::report(id)); });
    card->setObjectName(QStringLiteral("reportCard-") + id);
    const bool ready = m_home.app().readyReports().values().contains(id);
    auto* column = card->content();
    column->setSpacing(8);
    const bool quiet = isQuiet(run);
    // Heard by its title and line, as shown; the rest it shows follows.
    // (A report that finished while the person was elsewhere says so first.)
    card->setAccessibleName((ready ? kit::ReadyMark::text() + QStringLiteral(": ") : QString()) + topLine(run) +
                            QStringLiteral(", ") + (quiet ? quietLine(run) : run.headline()));

    auto* top = new QHBoxLayout;
    // One line, cut with "…" when the card is narrow.
    auto* line = new kit::ClampedLabel(1, card);
    line->setObjectName(QStringLiteral("reportTop"));
    line->setFont(kit::textFont(kit::TextStyle::Caption, QFont::DemiBold));
    if (quiet)
        kit::setTone(line, kit::Tone::Secondary);
    else
        kit::setTextColor(line, kit::Design::accent(palette()));
    line->setFullText(topLine(run));
    line->setMinimumWidth(40);
    // Ignoring the text's own width lets the label shrink and be cut; otherwise a long routine
    // name would widen the card. The minimum of 40 set above still holds.
    line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(line, 1);
    if (showsBadge(run)) top->addWidget(new NewBadge(card));
    column->addLayout(top);

    auto* headline =
        quiet
            ? new kit::InkLabel(quietLine(run), kit::textFont(kit::TextStyle::Callout), secondaryInk(), card)
            : new kit::InkLabel(run.headline(), kit::textFont(kit::TextStyle::Headline), primaryInk(), card);
    headline->setObjectName(QStringLiteral("reportHeadline"));
    headline->setWordWrap(true);
    column->addWidget(headline);
    // A quiet report that is also ready carries on, because it still needs the link and the ready
    // mark.
    if (quiet && !ready) return card;

    // Testing quiet first also spares a quiet run the hydration that firstTile() does.
    if (const auto tile = quiet ? std::nullopt : firstTile(run)) {
        const auto [large, small] = tileTexts(*tile);
        auto* number = new QHBoxLayout;
        number->setSpacing(8);
        auto* big =
            new kit::InkLabel(large, kit::textFont(kit::TextStyle::Title2, QFont::Bold), primaryInk(), card);
        big->setObjectName(QStringLiteral("reportNumber"));
        // Both texts sit on one baseline, so the small label lines up with the foot of the large
        // number despite the different font sizes.
        number->addWidget(big, 0, Qt::AlignBaseline);
        auto* label = new kit::InkLabel(small, kit::textFont(kit::TextStyle::Caption), secondaryInk(), card);
        label->setObjectName(QStringLiteral("reportNumberLabel"));
        label->setWordWrap(true);
        number->addWidget(label, 1, Qt::AlignBaseline);
        column->addLayout(number);
    }
    auto* link =
        new kit::InkLabel(QStringLiteral("Open report \u203a"),
                          kit::textFont(kit::TextStyle::Callout, QFont::DemiBold), accentInk(), card);
    link->setObjectName(QStringLiteral("reportOpen"));
    // The link goes straight into the column here; for a ready report it is placed in the foot row
    // instead, so it must not be added to both.
    if (!ready) {
        column->addWidget(link);
        return card;
    }
    // A report that finished while the person was elsewhere says so where
    // the card opens it.
    auto* foot = new QHBoxLayout;
    foot->setSpacing(10);
    foot->addWidget(new kit::ReadyMark(card), 0, Qt::AlignVCenter);
    foot->addWidget(link, 0, Qt::AlignVCenter);
    // The stretch takes up the spare width and keeps the mark and link together at the leading
    // edge.
    foot->addStretch(1);
    column->addLayout(foot);
    return card;
}

} // namespace vitrel
