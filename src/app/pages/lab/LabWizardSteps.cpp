// The contents of the wizard's four steps.
#include "app/pages/lab/LabWizard.h"

#include "app/kit/ink/Theme.h"
#include "app/kit/reader/ButtonFaces.h"
#include "app/kit/reader/ValueFaces.h"
#include "app/kit/widgets/Card.h"
#include "app/kit/widgets/FlowLayout.h"
#include "app/kit/widgets/Panel.h"
#include "app/model/AppModel.h"
#include "app/model/LabPageModel.h"
#include "app/model/LabWizardText.h"
#include "app/pages/lab/LabWidgets.h"
#include "lab/LabEngine.h"
#include "lab/LabText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace vitrel::LabSteps {

using namespace lab;
namespace T = LabWizardText;

namespace {

// The narrowest column of change cards. The measure builder's sentence asks
// for as much, so step 1 is as narrow at its narrowest whichever kind of
// change is shown: picking a kind moves neither the plan card nor the tabs.
constexpr int kChoiceColumn = 230;

// Card and step titles use other fonts; this one is for the page-wide heading of steps 2, 3 and 4.
// Its colour comes from the parent's palette, so the parent has to exist before the heading is
// made.
QLabel* heading(const QString& text, QWidget* parent) {
    return label(text, styled(kit::TextStyle::Title2, QFont::DemiBold),
                 kit::Design::primary(parent->palette()), true, parent);
}

// Formats a stepper's value, which arrives as a double: the cast drops any fraction, so 14.0 reads
// "14 days". There is no singular form, and none is needed as long as the ranges given to
// dayStepper() start above 1; they start at 5 and at 7.
QString daysText(double v) {
    return QStringLiteral("%1 days").arg(qint64(v));
}

// The numbered heading of a card.
QWidget* sectionTitle(int n, const QString& title, const QString& detail, QWidget* parent) {
    // The number counts the cards within step 1 (1 for the change, 2 for the number to watch). It
    // is not the wizard's step number, which LabWizard::stepsBar() draws with a dot of its own.
    const QPalette pal = parent->palette();
    auto* host = new QWidget(parent);
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // No stretch and top alignment keep the dot by the first line of the title when the texts
    // beside it wrap. The texts take all the remaining width through their stretch of 1.
    row->addWidget(new Dot(22, kit::Design::accent(pal), Qt::white, QString::number(n), host), 0,
                   Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(label(title, styled(kit::TextStyle::Headline, QFont::DemiBold),
                           kit::Design::primary(pal), true, host));
    texts->addWidget(label(detail, styled(kit::TextStyle::Caption), kit::Design::secondary(pal), true, host));
    row->addLayout(texts, 1);
    return host;
}

// The chrome of a change, metric or mode card: each is one of a few to pick
// one from, and a reader hears which is chosen, as the eye sees it.
void chooseLook(Tile* tile, bool chosen) {
    // The spoken state and the drawn look are set from the same flag here, so the two cannot
    // disagree. The flag is worked out from the draft while the card is built; a click does not
    // restyle the card, it changes the draft.
    kit::nameOption(tile, chosen);
    const QPalette pal = tile->palette();
    // The chosen card gets a faint accent fill and an accent edge of 2 against 0.5 for the others.
    // The last argument, 12, is the same in both branches, so the shape does not change with the
    // choice.
    if (chosen)
        tile->setLook(kit::Design::withOpacity(kit::Design::accent(pal), 0.08), kit::Design::accent(pal), 2,
                      12);
    else
        tile->setLook(kit::Design::card(pal), kit::Design::line(pal), 0.5, 12);
}

// Builds a symbol with a line of text, both in one tone: accent for a good note, orange for the
// other. `good` and `bad` are symbol names, so each caller picks its own pair. The label is named
// "noteText" because measureBuilder() looks it up by that name to give it another colour; renaming
// it here would quietly end that.
QWidget* noteRow(const T::Note& note, kit::TextStyle style, QWidget* parent, const QString& good,
                 const QString& bad) {
    auto* host = new QWidget(parent);
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    const QColor ink = note.good ? kit::Design::accent(parent->palette()) : orange();
    row->addWidget(symbol(note.good ? good : bad, 11, ink, host), 0, Qt::AlignVCenter);
    auto* text = label(note.text, styled(style), ink, true, host);
    text->setObjectName(QStringLiteral("noteText"));
    row->addWidget(text, 1);
    return host;
}

// The check mark of a chosen card. Every card keeps its place, so picking one
// changes no card's text width or height: nothing moves under the pointer.
QLabel* checkMark(bool chosen, const QColor& accent, QWidget* card) {
    // The symbol is made for every card, chosen or not, since a mark left out would give its width
    // back to the text and could change where the name wraps.
    QLabel* mark = symbol(QStringLiteral("checkmark.circle.fill"), 16, accent, card);
    // sizePolicy() returns a copy, so the changed policy has to be set again on the label. With
    // the size retained, a hidden mark still takes its room in the layout.
    QSizePolicy policy = mark->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    mark->setSizePolicy(policy);
    mark->setVisible(chosen);
    return mark;
}

// ---- Step 1 ----

QWidget* changeCard(LabWizard& wizard, const LabChoice& choice, bool chosen, QWidget* parent) {
    // Draws one change to pick: symbol, name, how many of the last 60 days had it, a strip of
    // those days and a note on the balance. `chosen` comes from the caller, which compares the
    // choice with the draft. The card keeps no state; a click goes through LabWizard::edit(),
    // which hands the page a changed copy of the draft.
    const QPalette pal = parent->palette();
    auto* card = new Tile(parent);
    card->setObjectName(QStringLiteral("changeCard"));
    // All change cards share one object name, so this label is what tells them apart when
    // LabWizard::rebuild() looks for the control that had the keyboard: it matches the object name
    // and the accessible name together. Two cards with the same label would be taken for each
    // other, and the first found would get the focus.
    card->setAccessibleName(choice.change.label);
    card->setToolTip(QStringLiteral("Each bar is a day, oldest on the left. Filled = you did it."));
    chooseLook(card, chosen);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(12, 12, 12, 12);
    col->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    const QColor accent = kit::Design::accent(pal);
    // The square inverts with the choice: a full accent ground with a white symbol when chosen,
    // otherwise a ground at 12% opacity with an accent symbol. The symbol's colour below has to
    // follow the same flag, or it would vanish into its ground.
    auto* square = new kit::Panel(chosen ? accent : kit::Design::withOpacity(accent, 0.12), 8, card);
    square->setFixedSize(30, 30);
    auto* squareLayout = new QVBoxLayout(square);
    squareLayout->setContentsMargins(0, 0, 0, 0);
    squareLayout->addWidget(
        symbol(T::changeSymbol(choice.change), 15, chosen ? QColor(Qt::white) : accent, square), 0,
        Qt::AlignCenter);
    header->addWidget(square, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(label(choice.change.label, styled(kit::TextStyle::Callout, QFont::DemiBold),
                           kit::Design::primary(pal), true, card));
    auto* meta = label(QStringLiteral("%1 of the last 60 days").arg(choice.recentDays),
                       styled(kit::TextStyle::Caption), kit::Design::secondary(pal), false, card);
    meta->setObjectName(QStringLiteral("changeMeta"));
    texts->addWidget(meta);
    header->addLayout(texts, 1);
    header->addWidget(checkMark(chosen, accent, card), 0, Qt::AlignTop);
    col->addLayout(header);
    col->addWidget(new DayStrip(choice.recentMask, chosen, card));
    col->addWidget(noteRow(T::balanceNote(choice.recentDays), kit::TextStyle::Caption2, card,
                           QStringLiteral("checkmark"), QStringLiteral("exclamationmark.circle")));
    // The tiles built here call finish() after their whole content is in place, and those that can
    // be disabled are disabled after it. Keep that order when adding to a card.
    card->finish();
    // The change is copied into the handler, since `choice` refers to an entry of the catalog and
    // the click comes long after this function has returned. The wizard is the connection's
    // context, so Qt drops the connection when either the card or the wizard goes.
    QObject::connect(card, &Tile::clicked, &wizard, [&wizard, change = choice.change] {
        // The catalog is asked for at the time of the click, not kept from the time of drawing.
        // The inner lambda may take it and the change by reference because edit() runs it at once,
        // before this handler returns.
        const LabCatalog& catalog = wizard.page().catalog();
        wizard.edit([&](LabDraft& d) { d.pickChange(change, catalog); });
    });
    return card;
}

// The selected tab comes from the wizard's view, not from the draft, so a person can look through
// other kinds without losing the change already picked. The measure tab is the exception: when it
// is shown, LabWizard::prepare() may write the builder's change into the draft.
QWidget* kindTabs(LabWizard& wizard, const LabCatalog& catalog, QWidget* parent) {
    const QPalette pal = parent->palette();
    // The tabs wrap to a second line where the column is narrow: none is cut off.
    auto* strip = new QWidget(parent);
    strip->setObjectName(QStringLiteral("kindTabs"));
    auto* row = new kit::FlowLayout(6, 6, strip);
    row->setContentsMargins(0, 0, 0, 0);
    for (const T::KindTab& tab : T::kindTabs(catalog)) {
        const bool selected = wizard.view().kind == tab.kind;
        auto* item = new Tile(strip);
        // The kind's raw value gives each tab a name of its own, which together with the
        // accessible name lets rebuild() return the keyboard to the same tab after a switch.
        item->setObjectName(QStringLiteral("kindTab_") + rawValue(tab.kind));
        // Named apart from the number cards below it ("Workouts" is one of them too).
        item->setAccessibleName(tab.count ? QStringLiteral("Show %1 (%2)").arg(tab.title).arg(*tab.count)
                                          : QStringLiteral("Show ") + tab.title);
        // Which list shows under the row: a reader hears it as the tab that is selected.
        kit::nameTab(item, selected);
        item->setLook(selected ? kit::Design::accent(pal) : kit::Design::fill(pal), Qt::transparent, 0, -1);
        // White on the selected tab. Otherwise a tab with a count of 0 is greyed, while a tab with
        // no count at all keeps the primary colour: a missing count does not mean there is nothing
        // to show. A greyed tab can still be clicked and then shows "Nothing logged here yet."
        const QColor ink = selected ? QColor(Qt::white)
                                    : (tab.count && *tab.count == 0 ? kit::Design::secondary(pal)
                                                                    : kit::Design::primary(pal));
        auto* content = new QHBoxLayout(item);
        content->setContentsMargins(12, 7, 12, 7);
        content->setSpacing(6);
        content->addWidget(symbol(tab.symbol, 12, ink, item));
        content->addWidget(label(tab.title,
                                 styled(kit::TextStyle::Callout, selected ? QFont::DemiBold : QFont::Normal),
                                 ink, false, item));
        // The badge depends on whether there is a count, not on its value, so a count of 0 still
        // shows a "0".
        if (tab.count) {
            auto* count =
                new kit::Panel(selected ? QColor(255, 255, 255, 64) : kit::Design::fill(pal), 8, item);
            // This small layout gives the number its padding inside the badge: 6 at the sides, 1
            // above and below. The badge's ground on a selected tab is white at 64 of 255, about a
            // quarter opaque, so the accent shows through and the white number stays readable.
            auto* countLayout = new QHBoxLayout(count);
            countLayout->setContentsMargins(6, 1, 6, 1);
            auto* number = label(QString::number(*tab.count),
                                 styled(kit::TextStyle::Caption2, QFont::DemiBold), ink, false, count);
            number->setObjectName(QStringLiteral("tabCount"));
            countLayout->addWidget(number);
            content->addWidget(count);
        }
        item->finish();
        // Only the kind is copied, as `tab` lasts no longer than its turn of the loop.
        // selectKind() returns early for the tab already selected; for another it stores the kind
        // in the view and draws the whole wizard again, this strip included.
        QObject::connect(item, &Tile::clicked, &wizard,
                         [&wizard, kind = tab.kind] { wizard.selectKind(kind); });
        row->addWidget(item);
    }
    return strip;
}

// Builds the sentence "A day when [number] [is at least / is under] [value]" with a preview of how
// recent days would split. The controls are filled from the wizard's LabMeasureBuilder and write
// back through its setters. Each setter ignores an unchanged value; otherwise it updates the
// builder and then writes the builder's change into the draft.
QWidget* measureBuilder(LabWizard& wizard, const LabCatalog& catalog, QWidget* parent) {
    const QPalette pal = parent->palette();
    auto* host = new QWidget(parent);
    host->setObjectName(QStringLiteral("measureBuilder"));
    auto* col = column(host, 12);
    // With no measure on offer there is nothing to choose from, so the box holds just this line.
    // Returning here also means that the code below can count on at least one measure for the
    // list, and that no preview is worked out.
    if (catalog.measures.empty()) {
        col->addWidget(label(QStringLiteral("There are not enough days with workouts, steps or energy yet."),
                             styled(kit::TextStyle::Callout), kit::Design::secondary(pal), true, host));
        return host;
    }
    // This refers to the wizard's own state and is read while drawing. The handlers below do not
    // capture it: they take the wizard and go through its setters, so that the draft follows every
    // change.
    const LabMeasureBuilder& builder = wizard.view().builder;
    // The sentence wraps where the column is narrow (the smallest window):
    // the value's buttons stay in the card, and the step in the view.
    auto* sentence = new QWidget(host);
    sentence->setObjectName(QStringLiteral("builderSentence"));
    sentence->setMinimumWidth(kChoiceColumn);
    auto* controls = new kit::FlowLayout(10, 8, sentence);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->addWidget(label(QStringLiteral("A day when"), styled(kit::TextStyle::Callout),
                              kit::Design::primary(pal), false, host));
    // The list offers the catalog's measures in the catalog's order, so a row number says nothing
    // by itself about the metric. The metric travels as the row's data instead.
    auto* metric = new QComboBox(host);
    metric->setObjectName(QStringLiteral("builderMetric"));
    kit::nameValueControl(metric, QStringLiteral("Number"));
    metric->setFixedWidth(210);
    // Starts at -1, which Qt takes as no selection. In the loop, count() is read before addItem(),
    // so it is the row the item is about to get: for the third measure the list holds two items,
    // and `current` becomes 2.
    int current = -1;
    for (const LabMeasure& m : catalog.measures) {
        if (m.metric == builder.metric) current = metric->count();
        metric->addItem(label(m.metric), int(m.metric));
    }
    metric->setCurrentIndex(current); // a metric not on offer shows no choice
    // activated is sent when the person picks a row, not when the code sets the index, so filling
    // the list cannot write to the draft. The row's data is turned back into the metric that was
    // stored as an int above.
    QObject::connect(metric, &QComboBox::activated, &wizard, [&wizard, metric](int index) {
        wizard.setBuilderMetric(LabMetric(metric->itemData(index).toInt()));
    });
    controls->addWidget(metric);
    auto* direction = new QComboBox(host);
    direction->setObjectName(QStringLiteral("builderDirection"));
    kit::nameValueControl(direction, QStringLiteral("Direction"));
    direction->setFixedWidth(120);
    // The order of these two rows matters: row 0 stands for "at least" both where the index is set
    // below and in the handler, which tests the index and not the row's data. Swapping the rows
    // alone would reverse the meaning of the sentence.
    direction->addItem(QStringLiteral("is at least"), true);
    direction->addItem(QStringLiteral("is under"), false);
    direction->setCurrentIndex(builder.atLeast ? 0 : 1);
    QObject::connect(direction, &QComboBox::activated, &wizard,
                     [&wizard](int index) { wizard.setBuilderAtLeast(index == 0); });
    controls->addWidget(direction);
    const LabMetric m = builder.metric;
    // The builder's step serves twice, as the lowest value and as the size of one step, with
    // 100000 as the highest. If the step were 500, say, the lowest value would be 500 and not 0.
    auto* value = new Stepper(
        builder.value, builder.step(), 100000, builder.step(), [m](double v) { return format(m, v); }, 90,
        host);
    value->setObjectName(QStringLiteral("builderValue"));
    value->setName(QStringLiteral("Value"));
    QObject::connect(value, &Stepper::edited, &wizard, [&wizard](double v) { wizard.setBuilderValue(v); });
    controls->addWidget(value);
    col->addWidget(sentence);

    // The counts are worked out from the builder's change each time the box is drawn, so the
    // preview speaks of the sentence above it. It goes by the builder rather than the draft;
    // writeBuilder() keeps the two in line.
    const LabEngine::RecentCounts counts = wizard.page().app().labPreview(builder.change());
    auto* preview = noteRow(T::previewNote(counts.with, counts.without), kit::TextStyle::Callout, host,
                            QStringLiteral("checkmark.circle"), QStringLiteral("exclamationmark.circle"));
    preview->setObjectName(QStringLiteral("builderPreview"));
    // The sentence itself stays in the text colour; only the symbol carries the tone.
    if (auto* text = preview->findChild<QLabel*>(QStringLiteral("noteText"))) {
        // noteRow() has coloured the text in the note's tone, so it is set back to the primary
        // colour here. palette() gives a reference to a constant, hence the copy that is changed
        // and then set again.
        QPalette textPalette = text->palette();
        textPalette.setColor(QPalette::WindowText, kit::Design::primary(pal));
        text->setPalette(textPalette);
    }
    col->addWidget(preview);
    // Looks for the chosen metric among the measures on offer. One that is not there, the same
    // case in which the list above shows no choice, has no typical value to tell, so the line is
    // left out.
    const auto typical = std::find_if(catalog.measures.begin(), catalog.measures.end(),
                                      [&](const LabMeasure& e) { return e.metric == builder.metric; });
    if (typical != catalog.measures.end())
        col->addWidget(label(T::typicalLine(builder.metric, typical->typical),
                             styled(kit::TextStyle::Caption), kit::Design::secondary(pal), true, host));
    return host;
}

// Below the tabs stands one of three things: the measure builder, a grid of change cards, or a
// line saying that nothing is logged. The view's kind decides which, while the draft decides which
// card is marked as chosen.
QWidget* changeCardBox(LabWizard& wizard, const LabCatalog& catalog, QWidget* parent) {
    const QPalette pal = parent->palette();
    // A reference to the page's draft, good for reading while the card is built. No handler here
    // holds on to it: edits are made on a fresh copy of the draft at the time of the click.
    const LabDraft& draft = wizard.page().draft();
    auto* card = new kit::Card(16, parent);
    card->setObjectName(QStringLiteral("changeBox"));
    QVBoxLayout* col = card->content();
    col->setSpacing(14);
    col->addWidget(sectionTitle(1, QStringLiteral("Pick the change"),
                                QStringLiteral("Something you did on some days and not on others."), card));
    col->addWidget(kindTabs(wizard, catalog, card));
    const LabChange::Kind kind = wizard.view().kind;
    // The measure kind comes first because its content is not a list of choices: an empty catalog
    // for it is handled inside measureBuilder(), with a text of its own.
    if (kind == LabChange::Kind::measure) {
        col->addWidget(measureBuilder(wizard, catalog, card));
    } else if (const std::vector<LabChoice>& list = T::choices(catalog, kind); list.empty()) {
        auto* none = label(QStringLiteral("Nothing logged here yet."), styled(kit::TextStyle::Callout),
                           kit::Design::secondary(pal), false, card);
        none->setObjectName(QStringLiteral("nothingLogged"));
        col->addWidget(none);
    } else {
        // The grid sits on a host widget of its own, which is also the parent of the cards. The
        // draft's change is optional and is tested before it is compared, so with no change picked
        // yet no card is marked.
        auto* gridHost = new QWidget(card);
        auto* grid = new FlowGrid(kChoiceColumn, 10, gridHost);
        for (const LabChoice& choice : list)
            grid->addWidget(
                changeCard(wizard, choice, draft.change && *draft.change == choice.change, gridHost));
        col->addWidget(gridHost);
    }
    col->addWidget(
        label(QStringLiteral("Only things you log on your iPhone are shown, so this computer can tell which "
                             "days you did them."),
              styled(kit::TextStyle::Caption), kit::Design::secondary(pal), true, card));
    return card;
}

// Draws one number to watch: its name, the usual value where there is one, a line of recent values
// and how many of the last 60 days had it. Like changeCard(), it keeps no state and leaves the
// choice to the draft.
QWidget* metricCard(LabWizard& wizard, const LabMetricChoice& choice, bool chosen, QWidget* parent) {
    const QPalette pal = parent->palette();
    auto* card = new Tile(parent);
    card->setObjectName(QStringLiteral("metricCard"));
    card->setAccessibleName(label(choice.metric));
    chooseLook(card, chosen);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(12, 12, 12, 12);
    col->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    // The inner label() turns the metric into its text, the outer one makes the widget; they are
    // overloads of one name.
    auto* name = label(label(choice.metric), styled(kit::TextStyle::Callout, QFont::DemiBold),
                       kit::Design::primary(pal), false, card);
    // With an ignored width the name does not count towards the card's narrowest size. A long name
    // is cut at the card's edge rather than making its grid column wider; the accessible name set
    // above still holds the whole of it.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(name, 1);
    top->addWidget(checkMark(chosen, kit::Design::accent(pal), card), 0, Qt::AlignVCenter);
    col->addLayout(top);
    // The usual value is optional. Without one the whole row is left out rather than showing a
    // zero, which would read as a measured value.
    if (choice.typical) {
        auto* usual = new QHBoxLayout;
        usual->setSpacing(4);
        auto* value =
            label(format(choice.metric, *choice.typical), styled(kit::TextStyle::Title3, QFont::DemiBold),
                  kit::Design::primary(pal), false, card);
        value->setObjectName(QStringLiteral("metricTypical"));
        // The figure is in a larger font than the word after it; aligning both by the baseline
        // makes them read as one line.
        usual->addWidget(value, 0, Qt::AlignBaseline);
        usual->addWidget(label(QStringLiteral("usual"), styled(kit::TextStyle::Caption),
                               kit::Design::secondary(pal), false, card),
                         0, Qt::AlignBaseline);
        usual->addStretch();
        col->addLayout(usual);
    }
    // The recent values are optional one by one, and the sparkline draws those present. It is 26
    // high on every card, and the accent marks the chosen card here too.
    col->addWidget(new Sparkline(choice.recent,
                                 chosen ? kit::Design::accent(pal)
                                        : kit::Design::withOpacity(kit::Design::secondary(pal), 0.7),
                                 26, card));
    col->addWidget(label(QStringLiteral("%1 of the last 60 days").arg(choice.recentDays),
                         styled(kit::TextStyle::Caption2), kit::Design::secondary(pal), false, card));
    card->finish();
    QObject::connect(card, &Tile::clicked, &wizard, [&wizard, metric = choice.metric] {
        wizard.edit([&](LabDraft& d) { d.pickMetric(metric); });
    });
    return card;
}

// Lists the numbers that can be watched, group by group. Which groups there are and what they hold
// comes from the catalog through T::metricGroups(); nothing is filtered here.
QWidget* numberCardBox(LabWizard& wizard, const LabCatalog& catalog, QWidget* parent) {
    const QPalette pal = parent->palette();
    const LabDraft& draft = wizard.page().draft();
    auto* card = new kit::Card(16, parent);
    card->setObjectName(QStringLiteral("numberBox"));
    QVBoxLayout* col = card->content();
    col->setSpacing(16);
    col->addWidget(sectionTitle(2, QStringLiteral("Pick the number to watch"),
                                QStringLiteral("The line shows your last 60 days."), card));
    for (const T::MetricGroup& group : T::metricGroups(catalog)) {
        auto* section = new QWidget(card);
        section->setObjectName(QStringLiteral("metricGroup"));
        section->setAccessibleName(group.name);
        auto* sectionColumn = column(section, 8);
        auto* title = new QHBoxLayout;
        title->setSpacing(5);
        title->addWidget(symbol(T::groupSymbol(group.name), 12, kit::Design::secondary(pal), section));
        title->addWidget(label(group.name, styled(kit::TextStyle::Subheadline, QFont::DemiBold),
                               kit::Design::secondary(pal), false, section));
        title->addStretch();
        sectionColumn->addLayout(title);
        // Each group has a grid of its own with the same narrowest column of 190, so a group
        // starts on a new line under its title instead of filling up the last line of the group
        // before.
        auto* gridHost = new QWidget(section);
        auto* grid = new FlowGrid(190, 10, gridHost);
        // The draft's metric is optional. Comparing an empty optional with a value gives false, so
        // no card is marked before a number is picked, and no separate test is needed as there is
        // for the change.
        for (const LabMetricChoice& item : group.items)
            grid->addWidget(metricCard(wizard, item, draft.metric == item.metric, gridHost));
        sectionColumn->addWidget(gridHost);
        col->addWidget(section);
    }
    return card;
}

// ---- Step 2 ----

Tile* modeCard(LabWizard& wizard, const QString& title, const QString& text, LabExperiment::Mode mode,
               bool enabled, QWidget* parent) {
    // One of the two ways to run a test. It returns a Tile rather than a plain widget because
    // when() hands both cards to kit::pickOneOf(), which ties them together for the keyboard.
    const QPalette pal = parent->palette();
    const bool selected = wizard.page().draft().mode == mode;
    auto* card = new Tile(parent);
    card->setObjectName(mode == LabExperiment::Mode::fresh ? QStringLiteral("modeFresh")
                                                           : QStringLiteral("modeLookBack"));
    card->setAccessibleName(title);
    chooseLook(card, selected);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(10);
    // The filled or empty circle repeats the choice that chooseLook() shows, in the manner of a
    // radio button. Both symbols have the same size, so the texts do not move when the mode
    // changes.
    row->addWidget(symbol(selected ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle"), 16,
                          selected ? kit::Design::accent(pal) : kit::Design::secondary(pal), card),
                   0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(label(title, styled(kit::TextStyle::Callout, QFont::DemiBold), kit::Design::primary(pal),
                           true, card));
    texts->addWidget(label(text, styled(kit::TextStyle::Caption), kit::Design::secondary(pal), true, card));
    row->addLayout(texts, 1);
    card->finish();
    // A disabled card takes no clicks, so its mode cannot be picked from here. when() passes false
    // for looking back when the draft's change has no first logged day.
    card->setEnabled(enabled);
    if (!enabled) {
        // The effect draws the card at half strength with all that is in it, so the labels need no
        // paler colours of their own. setGraphicsEffect() hands it to the card, which deletes it.
        auto* dim = new QGraphicsOpacityEffect(card);
        dim->setOpacity(0.5);
        card->setGraphicsEffect(dim);
    }
    // The mode is a plain value and is copied. The draft gets the catalog along with it, so
    // setMode() can go by what is logged at the time of the click.
    QObject::connect(card, &Tile::clicked, &wizard, [&wizard, mode] {
        const LabCatalog& catalog = wizard.page().catalog();
        wizard.edit([&](LabDraft& d) { d.setMode(mode, catalog); });
    });
    return card;
}

// A titled stepper for one side of the plan, used for both modes. `withSide` says which field of
// the draft it writes, and `value` must be that same field, or the stepper would show one side and
// change the other. `name` gives the object names: "without" makes a host "without" and a stepper
// "withoutStepper".
QWidget* dayStepper(LabWizard& wizard, const QString& title, const QString& name, qint64 value,
                    const QColor& color, int low, int high, bool withSide, QWidget* parent) {
    const QPalette pal = parent->palette();
    auto* host = new QWidget(parent);
    host->setObjectName(name);
    auto* col = column(host, 6);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* swatch = new kit::Panel(color, 3, host);
    swatch->setFixedSize(10, 10);
    // A long change's name takes a second line where the row is narrow,
    // rather than pushing the row wider than the column; the swatch stays by its first line.
    const QFont font = styled(kit::TextStyle::Callout, QFont::DemiBold);
    auto* swatchColumn = new QVBoxLayout;
    // Half of the font's height beyond the swatch's 10 goes above it, which centres it on the
    // title's first line: a height of 18 gives (18 - 10) / 2 = 4. For a font lower than 10 the
    // result would be negative, and max() makes it 0.
    swatchColumn->setContentsMargins(0, std::max(0, (QFontMetrics(font).height() - 10) / 2), 0, 0);
    swatchColumn->addWidget(swatch);
    swatchColumn->addStretch();
    header->addLayout(swatchColumn);
    header->addWidget(label(title, font, kit::Design::primary(pal), true, host), 1);
    col->addLayout(header);
    // Whole days between `low` and `high`, one at a time. The title is also the stepper's spoken
    // name, as the label above it is a separate widget.
    auto* stepper = new Stepper(double(value), low, high, 1, daysText, 70, host);
    stepper->setObjectName(name + QStringLiteral("Stepper"));
    stepper->setName(title);
    // Both fields have the same type, so the conditional yields the field itself and the
    // assignment lands in the draft's copy. The stepper speaks in doubles; the cast brings the
    // value back to whole days.
    QObject::connect(stepper, &Stepper::edited, &wizard, [&wizard, withSide](double v) {
        wizard.edit([&](LabDraft& d) { (withSide ? d.with : d.without) = qint64(v); });
    });
    col->addWidget(stepper);
    return host;
}

QWidget* freshCard(LabWizard& wizard, QWidget* parent) {
    // The plan for a test that begins now or later: the two lengths, the start date, the timeline
    // they give, a hint and the optional break. The timeline and the hint are worked out from the
    // draft as it stands while drawing, so they follow an edit once the step is drawn again.
    const QPalette pal = parent->palette();
    const LabDraft& draft = wizard.page().draft();
    const QString phrase = T::changePhrase(draft, QStringLiteral("it"));
    auto* card = new kit::Card(20, parent);
    card->setObjectName(QStringLiteral("freshCard"));
    QVBoxLayout* col = card->content();
    col->setSpacing(18);
    auto* row = new QHBoxLayout;
    row->setSpacing(24);
    // Both parts run from 5 to 42 days here, while looking back allows 7 to 90. The swatch
    // colours, half-strength secondary for the days without and accent for the days with, return
    // in the rules of step 3.
    row->addWidget(dayStepper(wizard, QStringLiteral("Without ") + phrase, QStringLiteral("without"),
                              draft.without, kit::Design::withOpacity(kit::Design::secondary(pal), 0.5), 5,
                              42, false, card),
                   0, Qt::AlignBottom);
    row->addWidget(dayStepper(wizard, QStringLiteral("With ") + phrase, QStringLiteral("with"), draft.with,
                              kit::Design::accent(pal), 5, 42, true, card),
                   0, Qt::AlignBottom);
    auto* starts = new QVBoxLayout;
    starts->setSpacing(6);
    starts->addWidget(label(QStringLiteral("Starts"), styled(kit::TextStyle::Callout, QFont::DemiBold),
                            kit::Design::primary(pal), false, card));
    auto* date = new QDateEdit(card);
    date->setObjectName(QStringLiteral("startDate"));
    kit::nameValueControl(date, QStringLiteral("Starts"));
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("d MMM yyyy"));
    {
        // Keeps the date field silent until the closing brace, so setting its range and its first
        // value cannot pass for a date picked by the person.
        const QSignalBlocker quiet(date);
        // The app's clock is a function, hence the second pair of parentheses. Its time is made
        // local before the date is taken, since near midnight the local date and the UTC date can
        // differ. The minimum is set before the date, so the field raises an earlier start date to
        // today; the draft is not written here.
        date->setMinimumDate(wizard.page().app().clock()().toLocalTime().date());
        date->setDate(draft.startDate.toLocalTime().date());
    }
    QObject::connect(date, &QDateEdit::dateChanged, &wizard, [&wizard](const QDate& picked) {
        wizard.edit([&](LabDraft& d) {
            // The field gives a date alone, so the time of day is taken from the draft. A start on
            // 5 May at 09:30 moved to 8 May becomes 8 May at 09:30 local time.
            const QDateTime local = d.startDate.toLocalTime();
            d.startDate = QDateTime(picked, local.time());
        });
    });
    starts->addWidget(date);
    row->addLayout(starts);
    // Level with the steppers when their names take two lines.
    row->setAlignment(starts, Qt::AlignBottom);
    row->addStretch();
    col->addLayout(row);
    col->addWidget(LabSteps::timeline(draft, card));
    // Only the hint's text is used; its good or bad tone is not shown, and the box has the same
    // accent look for either.
    const T::Note hint = T::hint(draft);
    auto* hintBox = new kit::Panel(kit::Design::withOpacity(kit::Design::accent(pal), 0.07), 10, card);
    hintBox->setObjectName(QStringLiteral("hint"));
    auto* hintRow = new QHBoxLayout(hintBox);
    hintRow->setContentsMargins(12, 12, 12, 12);
    hintRow->setSpacing(10);
    hintRow->addWidget(symbol(QStringLiteral("info.circle"), 14, kit::Design::accent(pal), hintBox), 0,
                       Qt::AlignTop);
    auto* hintText =
        label(hint.text, styled(kit::TextStyle::Callout), kit::Design::primary(pal), true, hintBox);
    hintText->setObjectName(QStringLiteral("hintText"));
    hintRow->addWidget(hintText, 1);
    col->addWidget(hintBox);
    auto* gapRow = new QVBoxLayout;
    gapRow->setSpacing(2);
    auto* gap = new QCheckBox(QStringLiteral("Add a 3-day break in between"), card);
    gap->setObjectName(QStringLiteral("gapSwitch"));
    gap->setFont(styled(kit::TextStyle::Callout, QFont::DemiBold));
    // Set before the connection is made. The other way round, a draft with a break would send
    // toggled while the card is being built and write to the draft in the middle of a drawing.
    gap->setChecked(draft.gap);
    QObject::connect(gap, &QCheckBox::toggled, &wizard,
                     [&wizard](bool on) { wizard.edit([&](LabDraft& d) { d.gap = on; }); });
    gapRow->addWidget(gap);
    auto* gapNote =
        label(QStringLiteral("Helps when a change may still work for a few days after you stop. Break days "
                             "are not counted."),
              styled(kit::TextStyle::Caption), kit::Design::secondary(pal), true, card);
    // A left margin of 24 sets the note in from the switch, so that it reads as belonging to it.
    gapNote->setContentsMargins(24, 0, 0, 0);
    gapRow->addWidget(gapNote);
    col->addLayout(gapRow);
    return card;
}

QWidget* lookBackCard(LabWizard& wizard, const std::optional<QString>& firstDay, bool matching,
                      QWidget* parent) {
    // The plan for a test on days already past. It has no start date, break or timeline, since
    // those speak of days to come; just the two lengths, counted from the day the change was first
    // logged.
    const QPalette pal = parent->palette();
    const LabDraft& draft = wizard.page().draft();
    auto* card = new kit::Card(20, parent);
    card->setObjectName(QStringLiteral("lookBackPlan"));
    QVBoxLayout* col = card->content();
    col->setSpacing(14);
    // Both values go into one arg() call, which fills the places in a single pass. With two calls
    // in a row, a "%2" inside the change's name would be taken for the second place.
    auto* sentence =
        label(QStringLiteral("You first logged %1 on %2.")
                  .arg(T::changePhrase(draft, QStringLiteral("it")),
                       T::lookBackDay(draft, firstDay, wizard.page().app().clock()())),
              styled(kit::TextStyle::Callout, QFont::DemiBold), kit::Design::primary(pal), true, card);
    sentence->setObjectName(QStringLiteral("lookBackSentence"));
    col->addWidget(sentence);
    auto* row = new QHBoxLayout;
    row->setSpacing(24);
    // "Days before" writes the draft's days without the change and "Days since" the days with it:
    // the same two fields that freshCard() edits, under other names and with a range of 7 to 90.
    row->addWidget(dayStepper(wizard, QStringLiteral("Days before"), QStringLiteral("before"), draft.without,
                              kit::Design::withOpacity(kit::Design::secondary(pal), 0.5), 7, 90, false,
                              card));
    row->addWidget(dayStepper(wizard, QStringLiteral("Days since"), QStringLiteral("since"), draft.with,
                              kit::Design::accent(pal), 7, 90, true, card));
    row->addStretch();
    col->addLayout(row);
    col->addWidget(
        label(QStringLiteral("We compare the days before with the days since that had a number. If your "
                             "history has fewer days, the result uses what there is."),
              styled(kit::TextStyle::Caption), kit::Design::secondary(pal), true, card));
    // The tip is left out when the look back the catalog holds is for this very change; when()
    // works that out and passes it in.
    if (!matching)
        col->addWidget(
            label(QStringLiteral("Tip: a look back works best when you have at least 14 days of numbers "
                                 "before the first day you logged it."),
                  styled(kit::TextStyle::Caption), kit::Design::secondary(pal), true, card));
    return card;
}

// A quiet card with a symbol and a rich text, shared by steps 2, 3 and 4. `name` becomes its
// object name, by which the notes can be told apart.
QWidget* noteCard(const QString& symbolName, const T::Pieces& text, QWidget* parent, const QString& name) {
    const QPalette pal = parent->palette();
    auto* card = new kit::Card(16, parent);
    card->setObjectName(name);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(symbol(symbolName, 14, kit::Design::secondary(pal), card), 0, Qt::AlignTop);
    row->addWidget(
        richLabel(text, styled(kit::TextStyle::Callout), kit::Design::primary(pal), std::nullopt, card), 1);
    card->content()->addLayout(row);
    return card;
}

// ---- Step 3 ----

QWidget* rule(const QColor& color, const T::Pieces& text, QWidget* parent) {
    // One line of the "which days count" card. The swatch has the colour its part has beside the
    // steppers of step 2, so the caller must pass the matching one.
    const QPalette pal = parent->palette();
    auto* box = new kit::Panel(kit::Design::withOpacity(kit::Design::secondary(pal), 0.07), 10, parent);
    box->setObjectName(QStringLiteral("rule"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    auto* swatch = new kit::Panel(color, 3, box);
    swatch->setFixedSize(12, 12);
    row->addWidget(swatch, 0, Qt::AlignVCenter);
    // The underscore keeps this label apart from the parameter `text`, which is still needed in
    // the same line.
    auto* text_ = richLabel(text, styled(kit::TextStyle::Body), kit::Design::primary(pal), std::nullopt, box);
    text_->setObjectName(QStringLiteral("ruleText"));
    row->addWidget(text_, 1);
    return box;
}

// One further number to watch beside the main one. Whether it is on, and whether it can be picked,
// are both asked of the draft; the limit of two that the header speaks of is not enforced in this
// function.
QWidget* chip(LabWizard& wizard, LabMetric metric, QWidget* parent) {
    const QPalette pal = parent->palette();
    const LabDraft& draft = wizard.page().draft();
    const bool on = std::find(draft.also.begin(), draft.also.end(), metric) != draft.also.end();
    const bool disabled = draft.alsoChipDisabled(metric);
    auto* item = new Tile(parent);
    item->setObjectName(QStringLiteral("alsoChip"));
    item->setAccessibleName(label(metric));
    // A checkable tile lets a reader tell an on chip from an off one, as the accent fill does for
    // the eye.
    item->setCheckable(true);
    item->setChecked(on);
    item->setLook(on ? kit::Design::accent(pal) : QColor(Qt::transparent),
                  on ? kit::Design::accent(pal) : kit::Design::line(pal), 0.5, -1);
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(12, 8, 12, 8);
    auto* text =
        label(label(metric), styled(kit::TextStyle::Callout),
              on ? QColor(Qt::white) : (disabled ? kit::Design::secondary(pal) : kit::Design::primary(pal)),
              false, item);
    // As on the metric cards, a long name must not widen the grid's column, so its width is left
    // out of the chip's narrowest size.
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(text);
    item->finish();
    item->setEnabled(!disabled);
    QObject::connect(item, &Tile::clicked, &wizard,
                     [&wizard, metric] { wizard.edit([&](LabDraft& d) { d.toggleAlso(metric); }); });
    return item;
}

} // namespace

// Shared by step 2's plan and step 4's summary, which is why it stands outside the unnamed
// namespace. It takes the draft rather than the wizard, as it shows dates and edits nothing.
QWidget* timeline(const LabDraft& draft, QWidget* parent) {
    const QPalette pal = parent->palette();
    const T::Timeline t = T::timeline(draft);
    auto* host = new QWidget(parent);
    host->setObjectName(QStringLiteral("timeline"));
    auto* col = column(host, 6);
    // The bar takes the timeline by value and keeps its own, so `t` is still whole for the dates
    // below.
    col->addWidget(new TimelineBar(t, host));
    auto* dates = new QHBoxLayout;
    const QFont f = styled(kit::TextStyle::Caption);
    const QColor ink = kit::Design::secondary(pal);
    auto* start = label(t.startDay, f, ink, false, host);
    start->setObjectName(QStringLiteral("timelineStart"));
    auto* change = label(QStringLiteral("Switch on ") + t.switchDay, f, ink, false, host);
    change->setObjectName(QStringLiteral("timelineSwitch"));
    auto* end = label(QStringLiteral("Ends ") + t.endDay, f, ink, false, host);
    end->setObjectName(QStringLiteral("timelineEnd"));
    dates->addWidget(start);
    // The two stretches share the free width equally, which spaces the three dates evenly. The
    // middle one therefore does not stand under the point in the bar where the change begins.
    dates->addStretch();
    dates->addWidget(change);
    dates->addStretch();
    dates->addWidget(end);
    col->addLayout(dates);
    return host;
}

// Step 1: the question as it reads so far, then the card for the change and the card for the
// number. Both cards are shown from the start and write to the same draft, so they can be filled
// in either order.
QWidget* what(LabWizard& wizard, QWidget* parent) {
    const LabCatalog& catalog = wizard.page().catalog();
    auto* host = new QWidget(parent);
    auto* col = column(host, 16);
    const QPalette pal = host->palette();
    auto* question =
        richLabel(T::question(wizard.page().draft()), styled(kit::TextStyle::Title2, QFont::DemiBold),
                  kit::Design::primary(pal), kit::Design::accent(pal), host);
    question->setObjectName(QStringLiteral("questionLine"));
    col->addWidget(question);
    col->addWidget(changeCardBox(wizard, catalog, host));
    col->addWidget(numberCardBox(wizard, catalog, host));
    return host;
}

// Step 2: the choice of mode, then the plan for the mode chosen. LabWizard::prepare() has run
// before this, so on arriving at the step the draft has already been through fillSince().
QWidget* when(LabWizard& wizard, QWidget* parent) {
    const LabCatalog& catalog = wizard.page().catalog();
    const LabDraft& draft = wizard.page().draft();
    const std::optional<QString> firstDay = firstLoggedDay(draft.change, catalog);
    // True when the catalog has a look back and it is for the draft's own change. Both are
    // optional, and each is tested before its value is read, so the order of the terms matters.
    const bool matching = catalog.lookBack && draft.change && catalog.lookBack->change == *draft.change;
    auto* host = new QWidget(parent);
    auto* col = column(host, 16);
    col->addWidget(heading(QStringLiteral("When?"), host));
    auto* modes = new QHBoxLayout;
    modes->setSpacing(12);
    Tile* fresh = modeCard(wizard, QStringLiteral("Start from now"),
                           QStringLiteral("Some days without %1, then some days with it.")
                               .arg(T::changePhrase(draft, QStringLiteral("it"))),
                           LabExperiment::Mode::fresh, true, host);
    Tile* lookBack = modeCard(wizard, QStringLiteral("Look back"),
                              QStringLiteral("Use days you already have. Results now, no waiting."),
                              LabExperiment::Mode::lookBack, firstDay.has_value(), host);
    modes->addWidget(fresh, 1);
    modes->addWidget(lookBack, 1);
    // One Tab stop, on the mode chosen; the arrows pick the other.
    kit::pickOneOf({fresh, lookBack});
    col->addLayout(modes);
    // The draft has one mode, so one plan card is built, and the controls of the other mode do not
    // exist meanwhile. A lookup by object name, such as "startDate", finds nothing while looking
    // back.
    if (draft.mode == LabExperiment::Mode::fresh)
        col->addWidget(freshCard(wizard, host));
    else
        col->addWidget(lookBackCard(wizard, firstDay, matching, host));
    col->addWidget(
        noteCard(QStringLiteral("exclamationmark.triangle"),
                 T::markdown(QStringLiteral("**Travel, illness and alcohol days are left out.** If you tag "
                                            "them on your iPhone, those days do not count, and the part runs "
                                            "a day longer so you still get the full count.")),
                 host, QStringLiteral("leftOut")));
    return host;
}

// Step 3: the rules that sort days into the two parts, and the further numbers to watch. The rules
// are there to read; the chips are the step's only controls that change the draft.
QWidget* days(LabWizard& wizard, QWidget* parent) {
    const LabCatalog& catalog = wizard.page().catalog();
    const LabDraft& draft = wizard.page().draft();
    auto* host = new QWidget(parent);
    const QPalette pal = host->palette();
    auto* col = column(host, 16);
    auto* top = new QVBoxLayout;
    top->setSpacing(4);
    top->addWidget(heading(QStringLiteral("Which days count?"), host));
    auto* source = label(QStringLiteral("This computer reads this from %1. You don't tick anything extra.")
                             .arg(T::sourceName(draft)),
                         styled(kit::TextStyle::Body), kit::Design::secondary(pal), true, host);
    source->setObjectName(QStringLiteral("sourceLine"));
    top->addWidget(source);
    col->addLayout(top);

    // The change's name for use within a sentence, with "it" to fall back on. Both rules take the
    // same text, so they cannot name the change differently.
    const QString name = T::changePhrase(draft, QStringLiteral("it"));
    auto* rules = new kit::Card(16, host);
    rules->setObjectName(QStringLiteral("rulesCard"));
    rules->content()->setSpacing(10);
    rules->content()->addWidget(rule(
        kit::Design::withOpacity(kit::Design::secondary(pal), 0.5),
        T::markdown(QStringLiteral("**Without days** count when %1 is **not** logged that day."), {name}),
        rules));
    rules->content()->addWidget(rule(
        kit::Design::accent(pal),
        T::markdown(QStringLiteral("**With days** count when %1 **is** logged that day."), {name}), rules));
    rules->content()->addWidget(
        label(QStringLiteral("A day that does not match its part is not counted. You will see it "
                             "on the day strip."),
              styled(kit::TextStyle::Caption), kit::Design::secondary(pal), true, rules));
    col->addWidget(rules);

    auto* extra = new kit::Card(16, host);
    extra->setObjectName(QStringLiteral("alsoCard"));
    extra->content()->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(label(QStringLiteral("Also watch"), styled(kit::TextStyle::Headline, QFont::DemiBold),
                            kit::Design::primary(pal), false, extra));
    header->addWidget(label(QStringLiteral("optional, up to 2"), styled(kit::TextStyle::Caption),
                            kit::Design::secondary(pal), false, extra));
    header->addStretch();
    // The main number is optional, so a neutral wording stands in when the draft has none.
    auto* mainLine = label((draft.metric ? label(*draft.metric) : QStringLiteral("The number")) +
                               QStringLiteral(" stays the main number."),
                           styled(kit::TextStyle::Caption), kit::Design::secondary(pal), false, extra);
    mainLine->setObjectName(QStringLiteral("mainNumber"));
    header->addWidget(mainLine);
    extra->content()->addLayout(header);
    auto* gridHost = new QWidget(extra);
    auto* grid = new FlowGrid(150, 8, gridHost);
    // The main number is left out, since watching it a second time would add nothing. With no main
    // number in the draft, each metric of the catalog gets a chip; the test for an empty metric
    // comes first, so it is not read when missing.
    for (const LabMetricChoice& c : catalog.metrics)
        if (!draft.metric || c.metric != *draft.metric) grid->addWidget(chip(wizard, c.metric, gridHost));
    extra->content()->addWidget(gridHost);
    col->addWidget(extra);

    col->addWidget(noteCard(
        QStringLiteral("flag"),
        T::markdown(QStringLiteral("**Marked on the result, not left out:** late workouts and coffee "
                                   "after 14:00. They show next to the result, so you can see what "
                                   "else was going on.")),
        host, QStringLiteral("markedCard")));
    return host;
}

// Step 4: the whole plan in one sentence, its name, links back to the earlier steps and what comes
// next. Nothing is stored from here: the buttons that save a draft or start the test are in
// LabWizard::navBar().
QWidget* check(LabWizard& wizard, QWidget* parent) {
    const LabDraft& draft = wizard.page().draft();
    auto* host = new QWidget(parent);
    const QPalette pal = host->palette();
    auto* col = column(host, 16);
    col->addWidget(heading(QStringLiteral("Check and start"), host));

    auto* plan = new kit::Card(22, host);
    plan->setObjectName(QStringLiteral("yourPlan"));
    QVBoxLayout* planColumn = plan->content();
    planColumn->setSpacing(12);
    planColumn->addWidget(label(QStringLiteral("YOUR PLAN"), styled(kit::TextStyle::Caption, QFont::DemiBold),
                                kit::Design::secondary(pal), false, plan));
    auto* sentence = richLabel(T::planSentence(draft), styled(kit::TextStyle::Title3),
                               kit::Design::primary(pal), kit::Design::accent(pal), plan);
    // The label already holds rich text, so it can be wrapped in a paragraph as it is. The
    // paragraph is there for its line height: 140% keeps a long sentence in a large font readable
    // over several lines.
    sentence->setText(QStringLiteral("<p style=\"line-height:140%\">") + sentence->text() +
                      QStringLiteral("</p>"));
    sentence->setObjectName(QStringLiteral("planSentence"));
    planColumn->addWidget(sentence);
    // A timeline shows days to come, so it belongs to a fresh test; a look back goes straight on
    // to the name.
    if (draft.mode == LabExperiment::Mode::fresh) {
        planColumn->addSpacing(6);
        planColumn->addWidget(LabSteps::timeline(draft, plan));
    }
    planColumn->addSpacing(6);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    nameRow->addWidget(label(QStringLiteral("Name"), styled(kit::TextStyle::Callout),
                             kit::Design::secondary(pal), false, plan));
    auto* name = new QLineEdit(plan);
    name->setObjectName(QStringLiteral("nameField"));
    name->setAccessibleName(QStringLiteral("Name"));
    name->setMaximumWidth(320);
    // The automatic name is shown as a placeholder and not filled in, so an empty field leaves the
    // draft's name empty and the person can see what it would be called.
    name->setPlaceholderText(draft.autoName());
    QPalette namePalette = name->palette();
    namePalette.setColor(QPalette::PlaceholderText, kit::Design::secondary(pal));
    name->setPalette(namePalette);
    name->setText(draft.name);
    // textEdited is sent for typing and not for setText(), so showing the stored name does not
    // write it back. The name goes to the page through setDraftName() rather than
    // LabWizard::edit(), which would hand over a whole draft for each letter typed.
    QObject::connect(name, &QLineEdit::textEdited, &wizard,
                     [&wizard](const QString& text) { wizard.page().setDraftName(text); });
    nameRow->addWidget(name, 1);
    nameRow->addStretch();
    planColumn->addLayout(nameRow);
    auto* links = new QHBoxLayout;
    links->setSpacing(14);
    // Each link is paired with the step it opens; the number also ends its object name, as in
    // "changeLink2" for "Change when". The numbers must follow the order of the steps in
    // LabWizard::rebuild().
    const std::pair<const char*, int> targets[] = {
        {"Change what", 1}, {"Change when", 2}, {"Change days", 3}};
    for (const auto& [text, target] : targets) {
        auto* link = linkButton(QString::fromLatin1(text), plan);
        link->setObjectName(QStringLiteral("changeLink%1").arg(target));
        // The target is copied under a new name, as the loop's binding is gone by the time of a
        // click. go() is the same call the steps bar makes, and moving back leaves the draft as it
        // is here.
        QObject::connect(link, &QPushButton::clicked, &wizard,
                         [&wizard, step = target] { wizard.page().go(step); });
        links->addWidget(link);
    }
    links->addStretch();
    planColumn->addLayout(links);
    col->addWidget(plan);

    auto* next = new kit::Card(16, host);
    next->setObjectName(QStringLiteral("whatHappensNext"));
    next->content()->setSpacing(10);
    next->content()->addWidget(label(QStringLiteral("What happens next"),
                                     styled(kit::TextStyle::Headline, QFont::DemiBold),
                                     kit::Design::primary(pal), false, next));
    // How many lines there are depends on the draft, so they are numbered from their place in the
    // list: index 0 shows "1". The pale dots with accent figures set them apart from the filled
    // dots that number the cards of step 1.
    const std::vector<T::Pieces> lines = T::nextLines(draft);
    for (size_t i = 0; i < lines.size(); ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(new Dot(22, kit::Design::withOpacity(kit::Design::accent(pal), 0.12),
                               kit::Design::accent(pal), QString::number(i + 1), next),
                       0, Qt::AlignTop);
        auto* text = richLabel(lines[i], styled(kit::TextStyle::Callout), kit::Design::primary(pal),
                               std::nullopt, next);
        text->setObjectName(QStringLiteral("nextLine"));
        row->addWidget(text, 1);
        next->content()->addLayout(row);
    }
    col->addWidget(next);
    // The text is a single piece with its strong flag off, written out directly because there is
    // no bold run for T::markdown() to find.
    col->addWidget(noteCard(
        QStringLiteral("lock"),
        {{QStringLiteral("Once it starts, the plan is locked so the result stays fair. You can still "
                         "pause, end early, or add notes."),
          false}},
        host, QStringLiteral("lockNote")));
    return host;
}

} // namespace vitrel::LabSteps
