/*
 * Builds the column of cards beside the dial and keeps its parts current by two separate paths. A
 * click on a switch writes the layer to the model, whose layersChanged signal sets the switches
 * again through syncLayers. The time comes in through setNow, which works out the live window and
 * rebuilds the list only when its title or marks would differ. The legend and the figures are
 * built once, from the board copied at construction.
 */
#include "app/pages/home/RhythmSide.h"

#include "app/kit/format/ClockText.h"
#include "app/kit/format/HealthFormat.h"
#include "app/kit/ink/HomeColor.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/symbols/Symbols.h"
#include "app/kit/widgets/Card.h"
#include "app/kit/widgets/Divider.h"
#include "app/model/HomeModel.h"
#include "app/pages/home/DialDetail.h"
#include "app/pages/home/HomeParts.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace vitrel {

using namespace HomeParts;

namespace {

using Layer = HomeModel::Layer;

// A 10 × 10 rounded square of the legend.
class Swatch : public QWidget {
public:
    // Keeps the ink, not a colour: it is resolved against the palette at each paint, so the square
    // follows a change between light and dark.
    Swatch(kit::Ink ink, QWidget* parent) : QWidget(parent), m_ink(std::move(ink)) { setFixedSize(10, 10); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_ink(palette()));
        p.drawRoundedRect(QRectF(0, 0, 10, 10), 2, 2);
    }

private:
    kit::Ink m_ink;
};

QWidget* swatch(kit::Ink ink, const QString& label, QWidget* parent) {
    auto* entry = new QWidget(parent);
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new Swatch(std::move(ink), entry), 0, Qt::AlignVCenter);
    row->addWidget(new kit::InkLabel(label, kit::textFont(kit::TextStyle::Caption), primaryInk(), entry), 0,
                   Qt::AlignVCenter);
    row->addStretch(1);
    return entry;
}

// Wraps an ink in another that fades it. The inner ink is asked with the palette of each call, so
// a faded accent or text colour still follows the theme.
kit::Ink faded(kit::Ink ink, double opacity) {
    return [ink = std::move(ink), opacity](const QPalette& p) {
        return kit::Design::withOpacity(ink(p), opacity);
    };
}

} // namespace

QString RhythmSide::listTitle(const RhythmBoard& rhythm, const RhythmLive& live) {
    if (live.nowHour) return QStringLiteral("Last 24 hours");
    return QStringLiteral("On ") + kit::HealthFormat::day(rhythm.date);
}

// The board is copied but the model is held by reference, so the model must outlive this widget.
// m_list has to exist before setNow is called, which fills it.
RhythmSide::RhythmSide(const RhythmBoard& rhythm, HomeModel& model, QWidget* parent)
    : QWidget(parent), m_board(rhythm), m_model(model) {
    setObjectName(QStringLiteral("rhythmSide"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(makeLayersCard());
    if (!m_board.stats.empty()) column->addWidget(makeFigures());
    m_list = new kit::Card(16, this);
    m_list->setObjectName(QStringLiteral("rhythmList"));
    m_list->content()->setSpacing(0);
    column->addWidget(m_list);
    column->addStretch(1);
    connect(&m_model, &HomeModel::layersChanged, this, &RhythmSide::syncLayers);
    setNow(m_model.now());
}

QWidget* RhythmSide::makeLayersCard() {
    auto* card = new kit::Card(16, this);
    card->setObjectName(QStringLiteral("rhythmLayers"));
    auto* column = card->content();
    column->setSpacing(10);
    column->addWidget(new kit::InkLabel(QStringLiteral("Show on the dial"),
                                        kit::textFont(kit::TextStyle::Caption, QFont::DemiBold),
                                        secondaryInk(), card));
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    // The order here fixes each button's index in m_layers. syncLayers walks its own list of
    // layers by the same index, so the two must be changed together. In a button's text && shows
    // as a single ampersand.
    const std::array<std::pair<QString, Layer>, 3> layers = {{
        {QStringLiteral("What you logged"), Layer::logged},
        {QStringLiteral("Sleep"), Layer::sleep},
        {QStringLiteral("Heart && steps"), Layer::heart},
    }};
    for (size_t i = 0; i < layers.size(); ++i) {
        const auto& [title, layer] = layers[i];
        auto* button = new QToolButton(card);
        // Takes the layer's key from its third dot-separated part on: a key a.b.c would give
        // dialLayer-c.
        button->setObjectName(QStringLiteral("dialLayer-") + HomeModel::layerKey(layer).section(u'.', 2));
        button->setText(title);
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setFont(kit::textFont(kit::TextStyle::Caption));
        // clicked comes from the user and not from setChecked, so syncLayers can't write back to
        // the model through it. The layer is copied into the lambda because the array it is bound
        // to ends with this method.
        connect(button, &QToolButton::clicked, this,
                [this, layer = layer](bool on) { m_model.setLayer(layer, on); });
        m_layers[i] = button;
        row->addWidget(button);
    }
    row->addStretch(1);
    column->addLayout(row);
    // Must come after the loop: it uses all three buttons without a null check.
    syncLayers();

    auto* legend = new QGridLayout;
    legend->setHorizontalSpacing(14);
    legend->setVerticalSpacing(6);
    const auto fixed = [](QColor c) { return fixedInk(c); };
    const std::array<std::pair<kit::Ink, QString>, 8> entries = {{
        {fixed(kit::HealthFormat::deep()), QStringLiteral("Deep")},
        {fixed(kit::HealthFormat::core()), QStringLiteral("Core")},
        {fixed(kit::HealthFormat::rem()), QStringLiteral("REM")},
        {fixed(kit::HealthFormat::awake()), QStringLiteral("Awake")},
        {fixed(kit::HomeColor::workout()), QStringLiteral("Heart rate")},
        {accentInk(), QStringLiteral("Steps")},
        {faded(primaryInk(), 0.12), QStringLiteral("Usual hour")},
        {faded(fixed(kit::HomeColor::session()), 0.45), QStringLiteral("Active energy")},
    }};
    // Two to a row, filled from the left: entry 5, Steps, lands in row 2, column 1, counted from
    // 0.
    for (size_t i = 0; i < entries.size(); ++i)
        legend->addWidget(swatch(entries[i].first, entries[i].second, card), int(i / 2), int(i % 2));
    column->addLayout(legend);
    return card;
}

QWidget* RhythmSide::makeFigures() {
    auto* figures = new QWidget(this);
    figures->setObjectName(QStringLiteral("rhythmFigures"));
    auto* grid = new QGridLayout(figures);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    int i = 0;
    for (const auto& stat : m_board.stats) {
        auto* tile = new kit::Card(12, figures);
        tile->setObjectName(QStringLiteral("rhythmStat-") + stat.label);
        // An explicit minimum replaces the one the tile's layout would ask for, so a long word
        // can't force the two equal columns apart.
        tile->setMinimumWidth(10);
        auto* column = tile->content();
        column->setSpacing(2);
        column->addWidget(
            new kit::InkLabel(stat.label, kit::textFont(kit::TextStyle::Caption), secondaryInk(), tile));
        column->addWidget(new kit::InkLabel(stat.value, kit::textFont(kit::TextStyle::Title3, QFont::Bold),
                                            primaryInk(), tile));
        kit::Ink ink = stat.warn ? kit::Ink([](const QPalette& p) { return lowInk(p); }) : secondaryInk();
        auto* hint = new kit::InkLabel(
            stat.hint, kit::textFont(kit::TextStyle::Caption2, stat.warn ? QFont::DemiBold : QFont::Normal),
            std::move(ink), tile);
        hint->setObjectName(QStringLiteral("rhythmStatHint"));
        hint->setWordWrap(true);
        column->addWidget(hint);
        column->addStretch(1);
        grid->addWidget(tile, i / 2, i % 2);
        ++i;
    }
    return figures;
}

void RhythmSide::syncLayers() {
    const std::array<Layer, 3> layers = {Layer::logged, Layer::sleep, Layer::heart};
    for (size_t i = 0; i < layers.size(); ++i) {
        // Holds back toggled while the model's state is copied in, so that a listener on the
        // button doesn't take it for the user's choice.
        const QSignalBlocker block(m_layers[i]);
        m_layers[i]->setChecked(m_model.showsLayer(layers[i]));
    }
}

void RhythmSide::setNow(const QDateTime& now) {
    RhythmLive live = Rhythm::live(m_board, now);
    // Only whether there is an hour counts, not its value, as the title depends on nothing else of
    // it. A minute that changes no mark leaves the rows alone, and m_live then keeps its older
    // hour and hourly values. m_listed lets the first call through even when there are no marks on
    // a stale board, which would otherwise equal the default state and leave the card empty.
    if (m_listed && live.nowHour.has_value() == m_live.nowHour.has_value() && live.marks == m_live.marks)
        return;
    m_live = std::move(live);
    m_listed = true;
    fillList();
}

void RhythmSide::fillList() {
    QVBoxLayout* column = m_list->content();
    // takeAt hands over the layout item, which is deleted here, but its widget still belongs to
    // the card. The widget is hidden at once so that old rows don't show among the new ones, and
    // is deleted later from the event loop.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    auto* title = new kit::InkLabel(listTitle(m_board, m_live), kit::textFont(kit::TextStyle::Headline),
                                    primaryInk(), m_list);
    title->setObjectName(QStringLiteral("rhythmListTitle"));
    title->setContentsMargins(0, 0, 0, 8);
    column->addWidget(title);
    if (m_live.marks.empty()) {
        auto* none = new kit::InkLabel(QStringLiteral("Nothing logged."),
                                       kit::textFont(kit::TextStyle::Callout), secondaryInk(), m_list);
        none->setObjectName(QStringLiteral("rhythmListEmpty"));
        column->addWidget(none);
        return;
    }
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    for (const auto& mark : m_live.marks) {
        column->addWidget(kit::divider(m_list));
        auto* row = new QWidget(m_list);
        row->setObjectName(QStringLiteral("rhythmRow-") + mark.id);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 6, 0, 6);
        line->setSpacing(10);
        // Marks of the day before show their time in the quieter ink, which tells an hour of
        // yesterday from one of today.
        auto* time = new kit::InkLabel(kit::ClockText::clock(mark.hour),
                                       kit::textFont(kit::TextStyle::Caption, QFont::DemiBold),
                                       mark.before ? secondaryInk() : primaryInk(), row);
        time->setObjectName(QStringLiteral("rhythmRowTime"));
        time->setFixedWidth(42);
        line->addWidget(time);
        auto* icon = new QLabel(row);
        icon->setPixmap(
            kit::symbolPixmap(DialDetail::symbol(mark.kind), 12, kit::HomeColor::mark(mark.kind), ratio));
        icon->setFixedWidth(14);
        icon->setAlignment(Qt::AlignCenter);
        line->addWidget(icon);
        auto* name = new kit::InkLabel(mark.title, kit::textFont(kit::TextStyle::Callout), primaryInk(), row);
        name->setObjectName(QStringLiteral("rhythmRowTitle"));
        line->addWidget(name);
        line->addStretch(1);
        auto* detail =
            new kit::InkLabel(mark.detail, kit::textFont(kit::TextStyle::Caption), secondaryInk(), row);
        detail->setObjectName(QStringLiteral("rhythmRowDetail"));
        line->addWidget(detail);
        column->addWidget(row);
    }
}

} // namespace vitrel
