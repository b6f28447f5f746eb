/*
 * Paints the hand-drawn parts of a Lab test's page: tags, a scale with two values, a grid of day
 * tiles and a smaller strip of the same kind of days, plus a section that folds open. The colour
 * functions come first because the widgets share them, so a day's look is decided in one place and
 * only painted below. The day widgets hold their own copy of the days and work out each tile's
 * place from its index, both when painting and when finding the day under the pointer. DayGrid
 * reports a choice through its picked signal and leaves its selected day as it was built.
 */
#include "app/pages/lab/LabDetailWidgets.h"

#include "app/kit/format/HealthFormat.h"
#include "app/kit/ink/CrispWord.h"
#include "app/kit/ink/InkOnFill.h"
#include "app/kit/ink/TextInk.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/keys/FocusRing.h"
#include "app/kit/keys/KeyboardFocus.h"
#include "app/kit/reader/ButtonFaces.h"

#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace vitrel::lab {

using LabDetailText::TileLook;

// ---- Colours ----

QColor notCounted() {
    // A fixed light colour that ignores the palette, which is why DayGrid pairs it with fixed dark
    // text.
    return QColor::fromRgbF(0.97f, 0.84f, 0.66f);
}

QColor systemBlue() {
    return QColor(0, 122, 255);
}

// The quiet tone leaves the switch and takes the secondary colour at the end, so every path
// returns a colour. The small tone is a fixed amber, while the other two follow the palette.
QColor verdictColor(LabDetailText::VerdictTone tone, const QPalette& palette) {
    switch (tone) {
    case LabDetailText::VerdictTone::small:
        return QColor::fromRgbF(0.7f, 0.4f, 0.04f);
    case LabDetailText::VerdictTone::strong:
        return kit::Design::accent(palette);
    case LabDetailText::VerdictTone::quiet:
        break;
    }
    return kit::Design::secondary(palette);
}

// Days without and gaps share the secondary colour and differ only in strength, 0.3 against 0.08.
// A day to come has no fill at all and is made visible by tileBorder, so the two functions must be
// changed together.
QColor tileFill(TileLook look, const QPalette& palette) {
    switch (look) {
    case TileLook::with:
        return kit::Design::accent(palette);
    case TileLook::without:
        return kit::Design::withOpacity(kit::Design::secondary(palette), 0.3);
    case TileLook::notCounted:
        return notCounted();
    case TileLook::toCome:
        return Qt::transparent;
    case TileLook::gap:
        break;
    }
    return kit::Design::withOpacity(kit::Design::secondary(palette), 0.08);
}

QColor tileBorder(TileLook look, const QPalette& palette) {
    return look == TileLook::toCome ? kit::Design::withOpacity(kit::Design::secondary(palette), 0.5)
                                    : QColor(Qt::transparent);
}

// The state is tested before the part, so a day that was not counted stays faint whichever part it
// belongs to. Among counted days, any part other than with gets the stronger grey.
QColor miniColor(const LabDay& day, const QPalette& palette) {
    if (day.state.state != LabDayState::Case::counted)
        return kit::Design::withOpacity(kit::Design::secondary(palette), 0.15);
    if (day.part == LabPart::with) return kit::Design::accent(palette);
    return kit::Design::withOpacity(kit::Design::secondary(palette), 0.55);
}

// ---- Tag ----

Tag::Tag(QString text, QFont font, QColor color, double fillOpacity, int padX, int padY, double radius,
         QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_font(std::move(font)), m_color(std::move(color)),
      m_fillOpacity(fillOpacity), m_padX(padX), m_padY(padY), m_radius(radius) {
    // The text is painted by hand, so it must be given as the accessible name for a screen reader
    // to find it.
    setAccessibleName(m_text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Measured with m_font, the font paintEvent draws with, and not the widget's own font. A text 40
// wide with a padX of 6 gives a width of 52.
QSize Tag::sizeHint() const {
    const QFontMetrics fm(m_font);
    return {fm.horizontalAdvance(m_text) + 2 * m_padX, fm.height() + 2 * m_padY};
}

void Tag::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    const QColor fill = kit::Design::withOpacity(m_color, m_fillOpacity);
    p.fillPath(path, fill);
    p.setFont(m_font);
    // The ink is chosen against the translucent fill with the card colour behind it, so a Tag
    // expects to sit on a card.
    p.setPen(kit::InkOnFill::mark(this, m_color, fill, kit::Design::card(palette())));
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

// ---- ScaleTrack ----

ScaleTrack::ScaleTrack(std::optional<double> without, std::optional<double> with, double low, double high,
                       QWidget* parent)
    : QWidget(parent), m_without(without), m_with(with), m_low(low), m_high(high) {
    setFixedHeight(18);
    setMinimumWidth(40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ScaleTrack::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double mid = height() / 2.0;
    QPainterPath track;
    track.addRoundedRect(QRectF(0, mid - 2, w, 4), 2, 2);
    p.fillPath(track, kit::Design::withOpacity(kit::Design::secondary(palette()), 0.12));
    // With either value missing or not finite, only the bare track is drawn, and no such number
    // reaches trackX or the painter.
    if (!m_without || !m_with || !std::isfinite(*m_without) || !std::isfinite(*m_with)) return;
    const double x0 = LabDetailText::trackX(*m_without, m_low, m_high, w);
    const double x1 = LabDetailText::trackX(*m_with, m_low, m_high, w);
    const QColor accent = kit::Design::accent(palette());
    p.setPen(QPen(kit::Design::withOpacity(accent, 0.35), 3, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(x0, mid), QPointF(x1, mid));
    p.setPen(Qt::NoPen);
    p.setBrush(kit::Design::secondary(palette()));
    p.drawEllipse(QPointF(x0, mid), 4.5, 4.5);
    // The with dot is drawn last and is larger, so it covers the other one when both values fall
    // on the same spot.
    p.setBrush(accent);
    p.drawEllipse(QPointF(x1, mid), 5.5, 5.5);
}

// ---- DayGrid ----

DayGrid::DayGrid(std::vector<LabDay> days, std::optional<QString> selected, QWidget* parent)
    : QWidget(parent), m_days(std::move(days)), m_selected(std::move(selected)) {
    // Without tracking, move events come only while a button is held, and the hover would not
    // follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    kit::drawsOwnFocus(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(QStringLiteral("%1 days").arg(m_days.size()));
    // Keyboard focus starts on the selected day. If no day matches, m_focus keeps its initial
    // value.
    for (size_t i = 0; i < m_days.size(); ++i)
        if (m_selected && m_days[i].date == *m_selected) m_focus = qsizetype(i);
}

QString DayGrid::tip(const LabDay& day) {
    return kit::HealthFormat::day(day.date) + QStringLiteral(": ") + LabDetailText::daySentence(day);
}

// Shares the width left after the ring room and the gaps, but never goes below 34, the same floor
// minimumSizeHint uses. At the width sizeHint asks for, the result is exactly 40.
double DayGrid::columnWidth(int width) const {
    return std::max(34.0, (width - 2 * kRingRoom - kGap * (kColumns - 1)) / double(kColumns));
}

// The width is ignored because the number of columns and the tile height are fixed, which is also
// why the size hints can pass 0. The division rounds up, so one day more than kColumns takes a
// second row. An empty grid takes no height, not even the ring room.
int DayGrid::heightForWidth(int) const {
    const qsizetype rows = (qsizetype(m_days.size()) + kColumns - 1) / kColumns;
    return rows == 0 ? 0 : int(rows * kTileHeight + (rows - 1) * kGap) + 2 * kRingRoom;
}

QSize DayGrid::sizeHint() const {
    return {kColumns * 40 + (kColumns - 1) * kGap + 2 * kRingRoom, heightForWidth(0)};
}

QSize DayGrid::minimumSizeHint() const {
    return {kColumns * 34 + (kColumns - 1) * kGap + 2 * kRingRoom, heightForWidth(0)};
}

// The one source of tile geometry: painting, hit testing and tooltips all use it, so they agree at
// every width.
QRectF DayGrid::tileRect(qsizetype index) const {
    const double cw = columnWidth(width());
    const qsizetype row = index / kColumns;
    const qsizetype col = index % kColumns;
    return QRectF(kRingRoom + col * (cw + kGap), kRingRoom + row * double(kTileHeight + kGap), cw,
                  kTileHeight);
}

// Gives nothing over a gap between tiles or past the last day, and callers rely on that to clear
// the hover or ignore a click.
std::optional<qsizetype> DayGrid::tileAt(const QPoint& point) const {
    for (qsizetype i = 0; i < qsizetype(m_days.size()); ++i)
        if (tileRect(i).contains(point)) return i;
    return std::nullopt;
}

void DayGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette pal = palette();
    const QFont number = kit::textFont(kit::TextStyle::Caption, QFont::DemiBold);
    const QFont mark = kit::textFont(kit::TextStyle::Caption2);
    const QFontMetricsF nfm(number);
    const QFontMetricsF mfm(mark);
    for (qsizetype i = 0; i < qsizetype(m_days.size()); ++i) {
        const LabDay& day = m_days[size_t(i)];
        const TileLook look = LabDetailText::tileLook(day);
        const bool selected = m_selected && day.date == *m_selected;
        const QRectF r = tileRect(i);
        QPainterPath path;
        path.addRoundedRect(r, 8, 8);
        p.fillPath(path, tileFill(look, pal));
        if (m_hover == i) p.fillPath(path, kit::Design::withOpacity(kit::Design::primary(pal), 0.06));
        const double bw = selected ? 2 : 0.8;
        QPen border(selected ? kit::Design::primary(pal) : tileBorder(look, pal), bw);
        // Qt counts dash lengths in pen widths, so they are divided by the width: 3 / 0.8 = 3.75
        // and 2 / 0.8 = 2.5 draw as 3 and 2 pixels. A selected day keeps a solid border.
        if (look == TileLook::toCome && !selected) border.setDashPattern({3 / bw, 2 / bw});
        p.setPen(border);
        p.setBrush(Qt::NoBrush);
        // A stroke is centred on its path, so moving the path in by half the pen width keeps the
        // border inside the tile.
        p.drawRoundedRect(r.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), 8, 8);
        // The ring lies 3 pixels outside the tile, hence the radius of 8 + 3 = 11. kRingRoom keeps
        // space for it at the grid's edges.
        if (kit::focusShows(this) && m_focus == i) kit::drawFocusRing(p, r.adjusted(-3, -3, 3, 3), 11, pal);
        // The peach of a day that did not count stays light in dark mode: its
        // text stays dark to keep its contrast.
        const QColor ink = look == TileLook::with         ? QColor(Qt::white)
                           : look == TileLook::notCounted ? QColor(28, 28, 30)
                                                          : kit::Design::primary(pal);
        // In the shade of that ink that reads on the tile's fill (the accent
        // of a counted day is lighter in dark mode).
        QColor under = tileFill(look, pal);
        // The hover wash is laid over the fill here too, so the ink is chosen for the colour
        // really on screen. This must match the 0.06 wash painted above.
        if (m_hover == i)
            under =
                kit::Design::blended(kit::Design::withOpacity(kit::Design::primary(pal), 0.06),
                                     kit::Design::blended(under, kit::TextInk::groundAt(this, r.center())));
        // The word is placed first, because its ink is worked out for the box it ends up in.
        const auto word = [&](const QString& text, const QRectF& at, const QFont& font) {
            kit::CrispWord placed = kit::CrispWord::place(text, font, at, Qt::AlignCenter);
            placed.ink = kit::TextInk::at(this, placed.box, ink, font, under);
            placed.paint(p);
        };
        const QString mk = LabDetailText::tileMark(day);
        // Number and mark are centred as one block with 1 pixel between them. With heights of 14
        // and 12 the block is 27 high and starts 13.5 above the centre.
        const double total = nfm.height() + 1 + (mk.isEmpty() ? 0 : mfm.height());
        const double top = r.center().y() - total / 2;
        word(QString::number(LabDetailText::dayNumber(day.date)),
             QRectF(r.left(), top, r.width(), nfm.height()), number);
        if (!mk.isEmpty()) word(mk, QRectF(r.left(), top + nfm.height() + 1, r.width(), mfm.height()), mark);
    }
}

void DayGrid::mouseMoveEvent(QMouseEvent* event) {
    const std::optional<qsizetype> hover = tileAt(event->position().toPoint());
    // Repaints only when the pointer passes to another tile or into a gap, not on every move.
    if (hover != m_hover) {
        m_hover = hover;
        setCursor(hover ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

void DayGrid::leaveEvent(QEvent*) {
    m_hover.reset();
    update();
}

void DayGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (const std::optional<qsizetype> i = tileAt(event->position().toPoint())) {
        // The keyboard focus follows the click before the signal goes out, so arrow keys go on
        // from the clicked day.
        m_focus = *i;
        Q_EMIT picked(m_days[size_t(*i)].date);
    }
}

void DayGrid::keyPressEvent(QKeyEvent* event) {
    const qsizetype count = qsizetype(m_days.size());
    // An empty grid has no day to pick, and the clamp below needs an upper bound that is not less
    // than 0.
    if (count == 0) return QWidget::keyPressEvent(event);
    qsizetype next = m_focus;
    switch (event->key()) {
    case Qt::Key_Left:
        next = m_focus - 1;
        break;
    case Qt::Key_Right:
        next = m_focus + 1;
        break;
    case Qt::Key_Up:
        next = m_focus - kColumns;
        break;
    case Qt::Key_Down:
        next = m_focus + kColumns;
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Q_EMIT picked(m_days[size_t(m_focus)].date);
        return;
    default:
        return QWidget::keyPressEvent(event);
    }
    // Steps past either end stop at the first or last day instead of wrapping. With 10 days, Right
    // on index 9 gives 10 and is held at 9. Moving only shifts the focus; picking takes Space,
    // Return or Enter.
    m_focus = std::clamp<qsizetype>(next, 0, count - 1);
    update();
}

bool DayGrid::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Passing the tile's rectangle lets Qt hide the tip once the pointer leaves that tile.
        // Over a gap, a tip still showing is taken down.
        if (const std::optional<qsizetype> i = tileAt(help->pos()))
            QToolTip::showText(help->globalPos(), tip(m_days[size_t(*i)]), this, tileRect(*i).toRect());
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// ---- MiniStrip ----

namespace {
constexpr int kMiniColumns = 14;
constexpr int kMiniSide = 9;
constexpr int kMiniGap = 3;
} // namespace

MiniStrip::MiniStrip(std::vector<LabDay> days, QWidget* parent) : QWidget(parent), m_days(std::move(days)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize MiniStrip::sizeHint() const {
    // Rounds up to whole rows: 15 days give (15 + 13) / 14 = 2 rows, so the strip is 14 * 9 + 13 *
    // 3 = 165 wide and 2 * 9 + 3 = 21 high.
    const int rows = (int(m_days.size()) + kMiniColumns - 1) / kMiniColumns;
    return {kMiniColumns * kMiniSide + (kMiniColumns - 1) * kMiniGap,
            rows == 0 ? 0 : rows * kMiniSide + (rows - 1) * kMiniGap};
}

void MiniStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (size_t i = 0; i < m_days.size(); ++i) {
        // Tiles step by 12 pixels, side plus gap, so day index 15 falls in column 1 of row 1 and
        // is drawn at (12, 12).
        const QRectF r(double(i % kMiniColumns) * (kMiniSide + kMiniGap),
                       double(i / kMiniColumns) * (kMiniSide + kMiniGap), kMiniSide, kMiniSide);
        QPainterPath path;
        path.addRoundedRect(r, 2, 2);
        p.fillPath(path, miniColor(m_days[i], palette()));
    }
}

bool MiniStrip::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Reverses the painting step, so a gap counts as part of the tile to its left or above it:
        // x = 22 still gives column 1.
        const int col = help->pos().x() / (kMiniSide + kMiniGap);
        const int row = help->pos().y() / (kMiniSide + kMiniGap);
        const size_t i = size_t(row * kMiniColumns + col);
        // The column test stops a point right of the last column from naming the first day of the
        // next row. The index test covers the unfilled end of the last row.
        if (col < kMiniColumns && i < m_days.size())
            QToolTip::showText(help->globalPos(), kit::HealthFormat::day(m_days[i].date), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// ---- Disclosure ----

Disclosure::Disclosure(const QString& title, QWidget* content, QWidget* parent)
    : QWidget(parent), m_toggle(new QToolButton(this)), m_content(content) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    m_toggle->setText(title);
    m_toggle->setAutoRaise(true);
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggle->setArrowType(Qt::RightArrow);
    m_toggle->setFont(kit::textFont(kit::TextStyle::Headline));
    m_toggle->setCursor(Qt::PointingHandCursor);
    col->addWidget(m_toggle, 0, Qt::AlignLeft);
    // The content becomes a child of this widget and is deleted with it, so the caller must not
    // delete it as its own afterwards.
    content->setParent(this);
    col->addWidget(content);
    // Hidden explicitly, since a child that was not would appear together with its parent and the
    // section would start open.
    content->setVisible(false);
    kit::nameDisclosure(m_toggle, false);
    // The arrow, the content and the name given to the button all follow m_open and change
    // together. A key press on the button arrives here too, as clicked covers both.
    connect(m_toggle, &QToolButton::clicked, this, [this] {
        m_open = !m_open;
        m_toggle->setArrowType(m_open ? Qt::DownArrow : Qt::RightArrow);
        m_content->setVisible(m_open);
        kit::nameDisclosure(m_toggle, m_open);
    });
}

} // namespace vitrel::lab
