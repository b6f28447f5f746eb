/*
 * Turns one block of a report into a widget by visiting its payload and calling the builder for
 * the type it holds. Text blocks are built here on a common card, while the cover and the other
 * parts are made by their own classes or by ReportPartViews. The builders in this code parent
 * their widget to the one passed in, so Qt's parent-child ownership frees it. Where a block shows
 * a change, the registry of the run is asked for the fact behind it.
 */
#include "app/pages/reports/ReportBlockViews.h"

#include "app/kit/ink/HomeColor.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Tone.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/reader/ButtonFaces.h"
#include "app/kit/widgets/Card.h"
#include "app/kit/widgets/FitLabel.h"
#include "app/pages/reports/CoverPart.h"
#include "app/pages/reports/DeltaLabel.h"
#include "app/pages/reports/ReportControls.h"
#include "app/pages/reports/ReportPartViews.h"
#include "common/Overloaded.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vitrel {

namespace {

using H = HydratedBlock;

// A text block's card, which a person reads as one: the keys reach it, and a
// reader hears it whole.
kit::Card* card(int padding, int spacing, const char* name, QWidget* parent) {
    // The name is read as Latin-1, so callers should pass plain ASCII literals. The content layout
    // already exists once the card is made, and builders add their labels to it afterwards.
    auto* c = new kit::Card(padding, parent);
    c->setObjectName(QLatin1String(name));
    c->content()->setSpacing(spacing);
    kit::readWhole(c);
    return c;
}

QWidget* headline(const H::Headline& block, QWidget* parent) {
    kit::Card* c = card(22, 0, "headline", parent);
    QFont font = kit::textFont(kit::TextStyle::Body, QFont::DemiBold);
    // This replaces the size that came with the Body style, so the headline is 24 pixels high
    // whatever that style uses.
    font.setPixelSize(24);
    QLabel* label = textLabel(block.text, font, c);
    label->setObjectName(QStringLiteral("headlineText"));
    // Only the exact word: "Attention" is an ordinary headline.
    if (block.tone == QLatin1String("attention")) kit::setTextColor(label, kit::HomeColor::lowInk());
    c->content()->addWidget(label);
    return c;
}

QWidget* tiles(const H::Tiles& block, const ReportRegistry& registry, QWidget* parent) {
    // The row is a bare widget and each tile is a card of its own, so a reader stops at the tiles
    // one by one and not at the row.
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("tiles"));
    auto* layout = new QHBoxLayout(row);
    // Layouts bring default margins; zero keeps the outer tiles flush with the edges of the row.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (const H::Tile& tile : block.tiles) {
        kit::Card* c = card(16, 4, "tile", row);
        // Equal shares of the row, whatever each tile's text.
        c->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        c->content()->addWidget(
            textLabel(tile.label, kit::textFont(kit::TextStyle::Caption), c, kit::Tone::Secondary));
        QFont value = kit::textFont(kit::TextStyle::Body, QFont::Bold);
        value.setPixelSize(24);
        // One line; narrow tiles draw it smaller, down to half.
        auto* number = new kit::FitLabel(tile.value, value, kit::Design::primary(c->palette()), 0.5, c);
        number->setObjectName(QStringLiteral("tileValue"));
        c->content()->addWidget(number);
        // A null result means this tile has no change to show, and the line is left out.
        if (const ReportFact* change = ReportPageModel::tileChange(tile, registry))
            c->content()->addWidget(
                new DeltaLabel(*change, kit::textFont(kit::TextStyle::Callout, QFont::DemiBold), c));
        // Tiles with a change line are taller than those without. The stretch fills the difference
        // below, so labels and numbers start at the same height across the row.
        c->content()->addStretch(1);
        // Equal stretch factors work together with the ignored width hint set above. Three tiles
        // in a row 600 wide get (600 - 2 × 12) / 3 = 192 each, even if one holds much longer text.
        layout->addWidget(c, 1);
    }
    return row;
}

QWidget* side(const H::Side& s, QWidget* parent) {
    // A plain widget, not a card: both sides belong to the comparison's card, which is read as
    // one.
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(textLabel(s.label, kit::textFont(kit::TextStyle::Caption), box, kit::Tone::Secondary));
    column->addWidget(textLabel(s.value, kit::textFont(kit::TextStyle::Title3, QFont::DemiBold), box,
                                kit::Tone::Primary, false));
    return box;
}

QWidget* comparison(const H::Comparison& block, const ReportRegistry& registry, QWidget* parent) {
    kit::Card* c = card(18, 10, "comparison", parent);
    c->content()->addWidget(textLabel(block.label, kit::textFont(kit::TextStyle::Headline), c));
    auto* row = new QHBoxLayout;
    row->setSpacing(24);
    row->addWidget(side(block.left, c), 0, Qt::AlignVCenter);
    row->addWidget(symbolLabel(QStringLiteral("arrow.right"), c), 0, Qt::AlignVCenter);
    row->addWidget(side(block.right, c), 0, Qt::AlignVCenter);
    // The stretch sits between the two sides and the change, so the sides stay together on the
    // left and the change is pushed to the right edge.
    row->addStretch(1);
    const QFont font = kit::textFont(kit::TextStyle::Title3, QFont::Bold);
    QWidget* change = nullptr;
    // The id is looked up in the registry so that the change can be drawn from the full fact. If
    // the registry has no such fact, the text already stored in the block is shown instead, in the
    // same font.
    if (const ReportFact* fact = registry.fact(block.delta.id))
        change = new DeltaLabel(*fact, font, c);
    else
        change = textLabel(block.delta.value, font, c, kit::Tone::Primary, false);
    // Set after the branch, so the widget is found under one name whichever way it was made.
    change->setObjectName(QStringLiteral("comparisonChange"));
    row->addWidget(change, 0, Qt::AlignVCenter);
    c->content()->addLayout(row);
    c->content()->addStretch(1);
    return c;
}

QWidget* takeaway(const H::Takeaway& block, QWidget* parent) {
    kit::Card* c = card(18, 8, "takeaway", parent);
    // A layout made without a parent; addLayout below hands it to the card. The labels in it have
    // the card as parent from the start.
    auto* top = new QHBoxLayout;
    top->addWidget(textLabel(QStringLiteral("What it means"),
                             kit::textFont(kit::TextStyle::Subheadline, QFont::DemiBold), c,
                             kit::Tone::Secondary, false));
    top->addStretch(1);
    // The confidence word is put in capitals for display only, so "low" shows as "LOW"; the block
    // keeps its own spelling. Both colours are taken from the card's palette once, at this point.
    auto* badge = new Pill(block.confidence.toUpper(), kit::textFont(kit::TextStyle::Caption2, QFont::Bold),
                           kit::Design::primary(c->palette()), kit::Design::fill(c->palette()), 6,
                           QMargins(8, 3, 8, 3), c);
    badge->setObjectName(QStringLiteral("confidence"));
    top->addWidget(badge);
    c->content()->addLayout(top);
    c->content()->addWidget(textLabel(block.text, kit::textFont(kit::TextStyle::Body), c));
    // Fixed wording that goes with every takeaway, whatever its confidence.
    c->content()->addWidget(
        textLabel(QStringLiteral("Patterns in your own logged days, not proof of what drove them."),
                  kit::textFont(kit::TextStyle::Caption), c, kit::Tone::Secondary));
    c->content()->addStretch(1);
    return c;
}

QWidget* checklist(const H::Checklist& block, QWidget* parent) {
    kit::Card* c = card(18, 8, "checklist", parent);
    c->content()->addWidget(textLabel(QStringLiteral("One thing to try"),
                                      kit::textFont(kit::TextStyle::Subheadline, QFont::DemiBold), c,
                                      kit::Tone::Secondary));
    // An empty list still leaves the heading and the closing note. The marks are plain symbols,
    // not check boxes, so nothing here can be ticked.
    for (const H::Item& item : block.items) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        // The symbol is aligned to the top so that it stays beside the first line when a long
        // label wraps. A primary item differs in three ways: its mark, its weight and its object
        // name.
        row->addWidget(
            symbolLabel(item.primary ? QStringLiteral("checkmark.circle") : QStringLiteral("circle"), c), 0,
            Qt::AlignTop);
        QLabel* label =
            textLabel(item.label,
                      kit::textFont(kit::TextStyle::Body, item.primary ? QFont::DemiBold : QFont::Normal), c);
        label->setObjectName(item.primary ? QStringLiteral("primaryItem") : QStringLiteral("item"));
        // The factor of 1 gives the label the width left over by the symbol.
        row->addWidget(label, 1);
        c->content()->addLayout(row);
    }
    c->content()->addWidget(
        textLabel(QStringLiteral("From the routine's fixed list. The model cannot write a new action."),
                  kit::textFont(kit::TextStyle::Caption), c, kit::Tone::Secondary));
    c->content()->addStretch(1);
    return c;
}

QWidget* followUp(const H::FollowUp& block, QWidget* parent) {
    kit::Card* c = card(18, 6, "followUp", parent);
    c->content()->addWidget(textLabel(QStringLiteral("A question back"),
                                      kit::textFont(kit::TextStyle::Subheadline, QFont::DemiBold), c,
                                      kit::Tone::Secondary));
    // The question is shown as text; this card offers no field for an answer.
    c->content()->addWidget(textLabel(block.prompt, kit::textFont(kit::TextStyle::Body), c));
    c->content()->addStretch(1);
    return c;
}

QWidget* nothing(QWidget* parent) {
    // Callers use the result without a null check, so a block with nothing to show still needs a
    // widget. Hiding it explicitly matters: Qt then keeps it hidden when its parent is shown, and
    // a layout gives it no space.
    auto* empty = new QWidget(parent);
    empty->setObjectName(QStringLiteral("disclosure"));
    empty->setVisible(false);
    return empty;
}

} // namespace

QWidget* makeBlockView(const HydratedBlock& block, const BlockContext& context, QWidget* parent) {
    // These refer into the caller's run and mood, which must outlive this call.
    const ReportRegistry& registry = context.run.input.registry;
    const ReportMood& mood = context.mood;
    namespace Parts = ReportPartViews;
    // std::visit needs the same return type from every lambda. That is why the one for the cover
    // spells out QWidget*: it would otherwise return CoverPart*. There is no catch-all, so a new
    // payload type without a lambda here fails to compile instead of vanishing from the page.
    return std::visit(
        Overloaded{
            [&](const H::Headline& b) { return headline(b, parent); },
            [&](const H::Tiles& b) { return tiles(b, registry, parent); },
            [&](const H::Chart& b) { return Parts::chart(b, parent); },
            [&](const H::Comparison& b) { return comparison(b, registry, parent); },
            [&](const H::Takeaway& b) { return takeaway(b, parent); },
            [&](const H::Checklist& b) { return checklist(b, parent); },
            [&](const H::FollowUp& b) { return followUp(b, parent); },
            [&](const H::Disclosure&) { return nothing(parent); },
            [&](const H::Cover& b) -> QWidget* { return new CoverPart(b, mood, context.cover, parent); },
            [&](const H::ThenVsNow& b) { return Parts::thenVsNow(b, mood, parent); },
            [&](const H::Timeline& b) { return Parts::weekTimeline(b, mood, parent); },
            [&](const H::Table& b) { return Parts::table(b, mood, registry, parent); },
            [&](const H::Record& b) { return Parts::record(b, mood, parent); },
            [&](const H::Ring& b) { return Parts::ring(b, mood, parent); },
            [&](const H::OnePicture& b) { return Parts::onePicture(b, mood, parent); },
        },
        block.payload);
}

} // namespace vitrel
