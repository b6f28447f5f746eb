/*
 * Draws a 24-hour dial and handles picking spots on it by pointer or keyboard. Geometry is in
 * design units on a square of Dial::kSide; canvas(), toWidget() and toDesign() convert between
 * those and widget pixels. The ticks, rings and hub are cached as two pictures guarded by a key,
 * while the hand, highlights and "now" are painted afresh over them. m_spots holds the hovered and
 * open spots, shared by hover(), the painting and the popover. paintEvent() must call keepFace()
 * before using the cached pictures or words.
 */
#include "app/pages/home/RhythmDial.h"

#include "app/kit/format/HealthFormat.h"
#include "app/kit/ink/CrispWord.h"
#include "app/kit/ink/HomeColor.h"
#include "app/kit/ink/TextInk.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/symbols/Symbols.h"
#include "app/model/HomeModel.h"
#include "app/pages/home/DialDetail.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QToolTip>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace vitrel {

namespace {

using Mark = RhythmBoard::Mark;

// A band along the circle of `radius` from clock hour `from` to `to`, clockwise.
QPainterPath arcPath(double from, double to, double radius) {
    // Qt measures angles in degrees anticlockwise from three o'clock, while the dial starts at the
    // top and runs clockwise with 15 degrees to the hour. From 6 to 9 therefore starts at 0
    // degrees and sweeps -45. A band across midnight needs an end beyond 24: 23 to 31 sweeps 120
    // degrees clockwise, whereas 23 to 7 would run backwards.
    const QRectF box(Dial::kCentre.x() - radius, Dial::kCentre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path;
    path.arcMoveTo(box, 90 - 15 * from);
    path.arcTo(box, 90 - 15 * from, -15 * (to - from));
    return path;
}

void strokeArc(QPainter& p, double from, double to, double radius, double width, const QColor& color,
               Qt::PenCapStyle cap = Qt::FlatCap) {
    p.strokePath(arcPath(from, to, radius), QPen(color, width, Qt::SolidLine, cap));
}

void strokeCircle(QPainter& p, double radius, double width, const QColor& color) {
    p.setPen(QPen(color, width));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(Dial::kCentre, radius, radius);
}

void ray(QPainter& p, double hour, double from, double to, double width, const QColor& color) {
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(Dial::point(hour, from), Dial::point(hour, to));
}

QRectF centredBox(const QString& text, QPointF at, const QFont& font) {
    const QFontMetricsF fm(font);
    return {at.x() - fm.horizontalAdvance(text) / 2, at.y() - fm.height() / 2, fm.horizontalAdvance(text),
            fm.height()};
}

// Qt takes pixel sizes as whole numbers, so a fractional size is rounded to the nearest.
QFont sized(double pixels, QFont::Weight weight) {
    QFont f = kit::textFont(kit::TextStyle::Body, weight);
    f.setPixelSize(int(std::lround(pixels)));
    return f;
}

} // namespace

RhythmDial::RhythmDial(const RhythmBoard& rhythm, HomeModel& model, QWidget* parent)
    : QWidget(parent), m_board(rhythm), m_model(model) {
    setObjectName(QStringLiteral("rhythmDial"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(Dial::summary(m_board));
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The layer switches and m_live have to be filled before the first paint or hit test, which
    // read these copies and not the model.
    readLayers();
    connect(&m_model, &HomeModel::layersChanged, this, [this] {
        readLayers();
        update();
    });
    setNow(m_model.now());
}

// Takes copies of the switches without repainting. The face key holds them too, so a changed
// switch makes keepFace() build new pictures at the next paint.
void RhythmDial::readLayers() {
    m_showLogged = m_model.showsLayer(HomeModel::Layer::logged);
    m_showSleep = m_model.showsLayer(HomeModel::Layer::sleep);
    m_showHeart = m_model.showsLayer(HomeModel::Layer::heart);
}

void RhythmDial::setNow(const QDateTime& now) {
    RhythmLive live = Rhythm::live(m_board, now);
    // Equal data asks for no repaint. When the data differs, the cached face is not dropped here;
    // faceIsKept() decides whether the change touches it.
    if (live == m_live) return;
    m_live = std::move(live);
    update();
}

// The shorter side sets the scale, so the dial stays round in a widget that is not square.
double RhythmDial::scale() const {
    return std::min(width(), height()) / Dial::kSide;
}

// The inverse of toWidget(), used for hit tests. In a 600 by 500 widget the scale is 500 / kSide
// and the origin is (50, 0), so the spare width is split evenly. A widget with no size gives (0,
// 0) instead of dividing by zero.
QPointF RhythmDial::toDesign(QPointF widget) const {
    const double s = scale();
    const QPointF origin((width() - Dial::kSide * s) / 2, (height() - Dial::kSide * s) / 2);
    return s > 0 ? (widget - origin) / s : QPointF();
}

QPointF RhythmDial::toWidget(QPointF design) const {
    const double s = scale();
    const QPointF origin((width() - Dial::kSide * s) / 2, (height() - Dial::kSide * s) / 2);
    return origin + design * s;
}

std::optional<QString> RhythmDial::spotAt(QPointF widget) const {
    return Dial::spotAt(toDesign(widget), m_board, m_live, m_showSleep, m_showLogged);
}

// ---- Drawing ----

void RhythmDial::placeOnCanvas(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The canvas is combined with the painter's present transform, so calling this twice on one
    // painter would scale twice. Callers save and restore around it, or use it for their last
    // drawing.
    p.setTransform(canvas(), true);
}

QTransform RhythmDial::canvas() const {
    const QPointF origin = toWidget({0, 0});
    // Qt applies the scale to a point first and the translation second, which matches toWidget().
    return QTransform::fromTranslate(origin.x(), origin.y()).scale(scale(), scale());
}

// Compares what the cached pictures and words were made from with the present state. Fonts are not
// compared, which is why changeEvent() drops the key outright.
bool RhythmDial::faceIsKept(qreal pixelRatio) const {
    if (!m_faceKey || m_faceKey->size != size() || m_faceKey->pixelRatio != pixelRatio ||
        m_faceKey->palette != palette().cacheKey() || m_faceKey->logged != m_showLogged ||
        m_faceKey->sleep != m_showSleep || m_faceKey->heart != m_showHeart)
        return false;
    const RhythmLive& kept = m_faceKey->live;
    // nowHour is left out on purpose: were it compared, each move of the hand would rebuild the
    // whole face.
    if (kept.heart != m_live.heart || kept.steps != m_live.steps || kept.energy != m_live.energy ||
        kept.marks != m_live.marks)
        return false;
    const QRectF whole(rect());
    size_t i = 0;
    // The ground behind the dial affects the ink chosen for words, so it is sampled at three
    // points. Their order must match the one in keepFace(), since colours are compared by index.
    for (const QPointF& at : {whole.center(), whole.topLeft(), whole.bottomRight()})
        if (i >= m_faceKey->grounds.size() ||
            m_faceKey->grounds[i++] != kit::TextInk::groundAt(this, at).rgb())
            return false;
    return true;
}

// Rebuilds the words and, for a positive pixel ratio, both pictures. A ratio of 0 stands for a
// device that gets the face drawn directly: words are laid out, the pictures stay null, and the
// next screen paint sees another ratio and rebuilds.
void RhythmDial::keepFace(qreal pixelRatio) {
    if (faceIsKept(pixelRatio)) return;
    FaceKey key{size(), pixelRatio, palette().cacheKey(), m_showLogged, m_showSleep, m_showHeart, {}, m_live};
    key.live.nowHour.reset();
    const QRectF whole(rect());
    for (const QPointF& at : {whole.center(), whole.topLeft(), whole.bottomRight()})
        key.grounds.push_back(kit::TextInk::groundAt(this, at).rgb());
    m_numerals = numerals();
    // A new size or ink also outdates the word "now", so paintNow() has to lay it out again.
    m_nowAt.reset();
    m_hubWords.clear();
    m_hubSymbol.reset();
    // Every word of the hub lies on its card.
    const QColor hub = kit::Design::card(palette());
    for (const HubLine& line : hubLines()) {
        m_hubWords.push_back(word(line.text, line.box, line.font, line.ink, hub, Qt::AlignLeft));
        // The symbol takes the ink settled for the word just added, so it matches its line. This
        // has to happen before paintHub() below, which draws the symbol into the picture.
        if (line.symbol) m_hubSymbol = Symbol{*line.symbol, m_hubWords.back().ink};
    }
    m_face = QPixmap();
    m_hub = QPixmap();
    if (pixelRatio > 0) {
        // A 301-pixel side at ratio 1.5 makes 451.5, rounded to 452. The floor of one pixel is for
        // an empty widget, because a painter cannot work on a null pixmap.
        const QSize pixels = (QSizeF(size()) * pixelRatio).toSize().expandedTo(QSize(1, 1));
        for (QPixmap* layer : {&m_face, &m_hub}) {
            *layer = QPixmap(pixels);
            // With the ratio set before painting begins, drawing on the picture uses widget
            // coordinates, as it does on the screen.
            layer->setDevicePixelRatio(pixelRatio);
            // A new pixmap's contents are undefined, and the ground must show through wherever
            // nothing is drawn.
            layer->fill(Qt::transparent);
        }
        QPainter face(&m_face);
        placeOnCanvas(face);
        paintFace(face);
        QPainter hubCard(&m_hub);
        placeOnCanvas(hubCard);
        paintHub(hubCard);
    }
    // Stored last, once everything it vouches for has been made.
    m_faceKey = std::move(key);
}

void RhythmDial::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The face changes a few times an hour and is kept as a picture; a
    // minute's tick moves only the hand and "now". A device that keeps
    // drawings rather than pixels (a printer, a recording) gets the face
    // drawn, as sharp as it can show it.
    const bool pixels = p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Raster;
    keepFace(pixels ? p.device()->devicePixelRatioF() : 0);
    // A kept picture already contains the canvas scaling and is drawn at the widget's corner
    // untransformed. The direct route runs the same paint method under the canvas transform
    // instead, so both give the same drawing.
    const auto layer = [&](const QPixmap& kept, void (RhythmDial::*draw)(QPainter&) const) {
        if (pixels) {
            p.drawPixmap(0, 0, kept);
            return;
        }
        p.save();
        placeOnCanvas(p);
        (this->*draw)(p);
        p.restore();
    };
    layer(m_face, &RhythmDial::paintFace);
    // Words were laid out through canvas() when they were made, so they are painted outside the
    // canvas transform; inside it they would be scaled twice.
    for (const kit::CrispWord& numeral : m_numerals)
        numeral.paint(p);
    p.save();
    placeOnCanvas(p);
    paintHand(p);
    paintHighlights(p);
    p.restore();
    // The hub comes after the hand and highlights, so its card covers anything that reaches
    // beneath it.
    layer(m_hub, &RhythmDial::paintHub);
    for (const kit::CrispWord& line : m_hubWords)
        line.paint(p);
    paintNow(p);
    if (hasFocus() && m_spots.hovered) {
        // The spot picked from the keyboard.
        if (const auto anchor = Dial::anchorOf(*m_spots.hovered, m_board, m_live)) {
            placeOnCanvas(p);
            p.setPen(QPen(kit::Design::accent(palette()), 2, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(anchor->at, 19, 19);
        }
    }
}

void RhythmDial::changeEvent(QEvent* event) {
    // A theme switch or new fonts make the face again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange ||
        event->type() == QEvent::StyleChange) {
        // Fonts are not part of the key, so a font change would go unnoticed without this reset.
        m_faceKey.reset();
        m_nowAt.reset();
        update();
    }
    QWidget::changeEvent(event);
}

void RhythmDial::paintFace(QPainter& p) const {
    paintTicks(p);
    if (m_showLogged) paintLogged(p);
    if (m_showSleep) paintSleep(p);
    if (m_showHeart) paintHeart(p);
}

void RhythmDial::paintTicks(QPainter& p) const {
    const QColor secondary = kit::Design::secondary(palette());
    for (int i = 0; i < 24; ++i) {
        // Hours 0, 6, 12 and 18 get the longer, heavier ticks, and numerals() picks its bold
        // figures by the same test.
        const bool quarter = i % 6 == 0;
        p.setPen(QPen(secondary, quarter ? 1.5 : 1));
        p.drawLine(Dial::point(i, Dial::kTickInner),
                   Dial::point(i, quarter ? Dial::kTickOuterMajor : Dial::kTickOuter));
    }
}

QFont RhythmDial::legible(const QFont& font) const {
    return kit::legibleAt(font, scale());
}

kit::CrispWord RhythmDial::word(const QString& text, const QRectF& box, const QFont& font, const QColor& ink,
                                const QColor& fill, Qt::Alignment align) const {
    // Placing comes first because the ink is chosen from the placed box and font, not from the
    // ones asked for.
    kit::CrispWord placed = kit::CrispWord::place(text, font, box, align, canvas());
    // The ink is picked for the size the word shows at.
    placed.ink = kit::TextInk::at(this, placed.box, ink, placed.font, fill);
    return placed;
}

std::vector<kit::CrispWord> RhythmDial::numerals() const {
    const QColor secondary = kit::Design::secondary(palette());
    const QColor primary = kit::Design::primary(palette());
    const QFont major = legible(kit::textFont(kit::TextStyle::Callout, QFont::Bold));
    const QFont minor = legible(kit::textFont(kit::TextStyle::Caption));
    std::vector<kit::CrispWord> words;
    for (int i = 0; i < 24; i += 2) {
        const bool quarter = i % 6 == 0;
        const QString text = QString::asprintf("%02d", i);
        const QFont& font = quarter ? major : minor;
        words.push_back(word(text, centredBox(text, Dial::point(i, Dial::kLabelRadius), font), font,
                             quarter ? primary : secondary));
    }
    return words;
}

// Paints in three passes over a faint track: hourly energy, then bands for longer marks, then the
// round marks. The order keeps each disc and its symbol above the bands, including a neighbour's.
void RhythmDial::paintLogged(QPainter& p) const {
    const QColor primary = kit::Design::primary(palette());
    strokeCircle(p, Dial::kLoggedRadius, 30, kit::Design::withOpacity(primary, 0.04));
    const double energyScale = Dial::scaleOf(m_live.energy);
    // Opacity rises from 0.08 with the hour's share of the scale: half the scale gives 0.08 + 0.21
    // = 0.29. The 0.03 trimmed from each end leaves a gap of 0.06 hours, or 0.9 degrees, between
    // neighbours. Missing and zero hours show just the track.
    for (int h = 0; h < 24; ++h)
        if (const auto& v = m_live.energy[size_t(h)]; v && *v > 0)
            strokeArc(p, h + 0.03, h + 0.97, Dial::kLoggedRadius, 30,
                      kit::Design::withOpacity(kit::HomeColor::session(), 0.08 + 0.42 * *v / energyScale));
    for (const Mark& mark : m_live.marks)
        if (Dial::hasSpot(mark) && mark.minutes && *mark.minutes >= 10)
            strokeArc(p, mark.hour, mark.hour + *mark.minutes / 60, Dial::kLoggedRadius, 22,
                      kit::Design::withOpacity(kit::HomeColor::mark(mark.kind), 0.85), Qt::RoundCap);
    const QColor rim = kit::Design::reading(palette());
    for (const Mark& mark : m_live.marks) {
        // The same test as in spotIds(), so a mark is drawn exactly when the keyboard can reach
        // it.
        if (!Dial::hasSpot(mark)) continue;
        const QPointF at = Dial::point(mark.hour, Dial::kLoggedRadius);
        p.setPen(QPen(rim, 2));
        p.setBrush(kit::HomeColor::mark(mark.kind));
        p.drawEllipse(at, 11, 11);
        kit::paintSymbol(p, DialDetail::symbol(mark.kind), QRectF(at.x() - 6.5, at.y() - 6.5, 13, 13),
                         Qt::white);
    }
}

void RhythmDial::paintSleep(QPainter& p) const {
    strokeCircle(p, Dial::kSleepRadius, 28, kit::Design::withOpacity(kit::Design::primary(palette()), 0.04));
    for (const auto& arc : m_board.sleep)
        strokeArc(p, arc.start, arc.end, Dial::kSleepRadius, 28, kit::HealthFormat::stage(arc.stage));
}

// Paints both the heart bars and the outer steps ring, so the heart switch shows or hides the two
// together.
void RhythmDial::paintHeart(QPainter& p) const {
    const QColor primary = kit::Design::primary(palette());
    const auto asleep = Dial::sleepHours(m_board.sleep);
    for (int h = 0; h < 24; ++h) {
        const double hour = h + 0.5;
        // The usual values may cover fewer than 24 hours or be empty. They are drawn first and 14
        // wide, so today's bar, 9 wide, leaves 2.5 of them showing on either side.
        if (size_t(h) < m_board.heartUsual.size())
            if (const auto& usual = m_board.heartUsual[size_t(h)])
                ray(p, hour, Dial::kBarBase, Dial::barOuterRadius(*usual), 14,
                    kit::Design::withOpacity(primary, 0.09));
        if (const auto& v = m_live.heart[size_t(h)])
            ray(p, hour, Dial::kBarBase, Dial::barOuterRadius(*v), 9,
                kit::Design::withOpacity(kit::HomeColor::workout(),
                                         Dial::todayBarOpacity(*v, asleep[size_t(h)])));
    }
    // Today and the usual day share one scale, which makes their shades comparable within the
    // ring.
    const double stepsScale = Dial::scaleOf(m_live.steps, m_board.stepsUsual);
    const QColor accent = kit::Design::accent(palette());
    for (int h = 0; h < 24; ++h) {
        // Each hour gets a segment, so the ring stays whole where there is no data. Today's steps
        // win; a zero or missing hour falls back to the usual. At half the scale, today shows at
        // 0.15 + 0.425 = 0.575 and the usual at 0.04 + 0.05 = 0.09.
        QColor color = kit::Design::withOpacity(primary, 0.04);
        const auto& today = m_live.steps[size_t(h)];
        const auto usual =
            size_t(h) < m_board.stepsUsual.size() ? m_board.stepsUsual[size_t(h)] : std::nullopt;
        if (today && *today > 0)
            color = kit::Design::withOpacity(accent, 0.15 + 0.85 * *today / stepsScale);
        else if (usual && *usual > 0)
            color = kit::Design::withOpacity(primary, 0.04 + 0.1 * *usual / stepsScale);
        strokeArc(p, h + 0.05, h + 0.95, Dial::kStepsRadius, 14, color);
    }
}

void RhythmDial::paintHand(QPainter& p) const {
    if (!m_live.nowHour) return;
    const QColor primary = kit::Design::primary(palette());
    const double hour = *m_live.nowHour;
    ray(p, hour, Dial::kHandInner, Dial::kHandOuter, 2, primary);
    p.setPen(Qt::NoPen);
    p.setBrush(primary);
    p.drawEllipse(Dial::point(hour, Dial::kHandOuter), 5, 5);
}

void RhythmDial::paintNow(QPainter& p) {
    // Over the hub's rim, so the word stays whole.
    if (!m_live.nowHour) return;
    // The word is laid out again when the hour value moves or keepFace() has cleared m_nowAt;
    // other repaints reuse it. Keeping it is why this method is not const.
    if (m_nowAt != m_live.nowHour) {
        const QFont font = legible(kit::textFont(kit::TextStyle::Caption2, QFont::DemiBold));
        const QString now = QStringLiteral("now");
        m_now = word(now, centredBox(now, Dial::point(*m_live.nowHour, Dial::kNowRadius), font), font,
                     kit::Design::secondary(palette()));
        m_nowAt = m_live.nowHour;
    }
    // On a small dial the hub's words grow out to its rim: where one lies
    // there, the hand alone shows now.
    if (std::any_of(m_hubWords.begin(), m_hubWords.end(),
                    [this](const kit::CrispWord& w) { return w.box.intersects(m_now.box); }))
        return;
    m_now.paint(p);
}

void RhythmDial::paintHighlights(QPainter& p) const {
    const QColor primary = kit::Design::primary(palette());
    // All sleep arcs light up together, because the night acts as a single spot.
    if (m_showSleep && m_spots.sleepLit())
        for (const auto& arc : m_board.sleep)
            strokeArc(p, arc.start, arc.end, Dial::kSleepRadius, Dial::kSleepSpotWidth,
                      kit::Design::withOpacity(primary, 0.1));
    if (!m_showLogged || !m_spots.hovered) return;
    if (const auto mark = Dial::markOf(*m_spots.hovered, m_live)) {
        p.setPen(QPen(kit::Design::withOpacity(primary, 0.55), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(Dial::point(mark->hour, Dial::kLoggedRadius), 14, 14);
    }
}

void RhythmDial::paintHub(QPainter& p) const {
    const QPalette& pal = palette();
    const double r = Dial::kHubSide / 2;
    // A soft shadow 4 below the card.
    p.setPen(Qt::NoPen);
    // Six faint discs, from 9 beyond the card down to 1.5, overlap so the shadow darkens toward
    // it. Each has an alpha of 0.12 * 255 / 6 = 5.1, rounded to 5. The card is painted next and
    // hides their middle.
    for (int i = 6; i >= 1; --i) {
        p.setBrush(QColor(0, 0, 0, int(std::lround(0.12 * 255 / 6))));
        p.drawEllipse(Dial::kCentre + QPointF(0, 4), r + i * 1.5, r + i * 1.5);
    }
    p.setBrush(kit::Design::card(pal));
    p.drawEllipse(Dial::kCentre, r, r);
    p.setPen(QPen(kit::Design::withOpacity(kit::Design::line(pal), 0.6), 0.5));
    p.setBrush(Qt::NoBrush);
    // Half of the 0.5 pen falls outside the path, so the inset of 0.25 makes the rim end exactly
    // at the card's edge.
    p.drawEllipse(Dial::kCentre, r - 0.25, r - 0.25);
    if (m_hubSymbol) kit::paintSymbol(p, QStringLiteral("sun.max"), m_hubSymbol->box, m_hubSymbol->ink);
}

// Adds up the block's height first and then places the lines downward from half of it above the
// centre. If the heading, duration and caption fonts were 14, 40 and 15 high, all four lines would
// take 14 + 3 + 40 + 3 + 15 + 3 + 2 + 15 = 95 and start 47.5 above. A line added below must also
// be counted in total, or the block sits off centre.
std::vector<RhythmDial::HubLine> RhythmDial::hubLines() const {
    const QPalette& pal = palette();
    QFont heading = legible(kit::textFont(kit::TextStyle::Caption2, QFont::DemiBold));
    heading.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    const QFont duration = sized(34, QFont::Bold);
    const QFont caption = legible(kit::textFont(kit::TextStyle::Caption));
    const auto midpoint = Dial::hubMidpoint(m_board);
    const auto daylight = Dial::hubDaylight(m_board);
    const double gap = 3;
    double total = QFontMetricsF(heading).height() + gap + QFontMetricsF(duration).height();
    if (midpoint) total += gap + QFontMetricsF(caption).height();
    if (daylight) total += gap + 2 + QFontMetricsF(caption).height();
    double y = Dial::kCentre.y() - total / 2;
    std::vector<HubLine> lines;
    // Centres icon and text as one unit. With an icon space of 15 and text 60 wide, the line
    // starts 37.5 left of the centre: the symbol takes 11, then 4 stay free before the text. Each
    // call moves y on, so the order of calls is the order on the hub.
    const auto line = [&](const QString& text, const QFont& font, const QColor& color, double icon = 0) {
        const QFontMetricsF fm(font);
        const double textWidth = fm.horizontalAdvance(text);
        const double left = Dial::kCentre.x() - (textWidth + icon) / 2;
        HubLine made{text, font, color, QRectF(left + icon, y, textWidth + 1, fm.height()), std::nullopt};
        if (icon > 0) made.symbol = QRectF(left, y + (fm.height() - 11) / 2, 11, 11);
        lines.push_back(std::move(made));
        y += fm.height() + gap;
    };
    const QColor secondary = kit::Design::secondary(pal);
    line(QStringLiteral("LAST NIGHT"), heading, secondary);
    line(Dial::hubDuration(m_board), duration, kit::Design::accent(pal));
    if (midpoint) line(*midpoint, caption, secondary);
    if (daylight) {
        // The extra 2 already counted in total for this line.
        y += 2;
        line(*daylight, caption, secondary, 15);
    }
    return lines;
}

// ---- Pointer and keys ----

void RhythmDial::hover(const std::optional<QString>& id) {
    if (id == m_spots.hovered) return;
    if (m_spots.hovered) m_spots.leave(*m_spots.hovered);
    if (id) m_spots.enter(*id);
    setCursor(id ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void RhythmDial::mouseMoveEvent(QMouseEvent* event) {
    hover(spotAt(event->position()));
    QWidget::mouseMoveEvent(event);
}

void RhythmDial::leaveEvent(QEvent* event) {
    // This also clears a spot that was picked with the keys.
    hover(std::nullopt);
    QWidget::leaveEvent(event);
}

void RhythmDial::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        if (const auto id = spotAt(event->position())) {
            openSpot(*id);
            return;
        }
    // The base class ignores the press, which lets a click beside the spots reach the parent.
    QWidget::mousePressEvent(event);
}

// Gives the order the arrow keys follow: marks as listed, then the night as one stop, named by its
// first arc. Hidden layers add nothing.
QStringList RhythmDial::spotIds() const {
    QStringList ids;
    if (m_showLogged)
        for (const Mark& mark : m_live.marks)
            if (Dial::hasSpot(mark)) ids.append(Dial::markSpotId(mark));
    if (m_showSleep && !m_board.sleep.empty()) ids.append(Dial::sleepSpotId(m_board.sleep.front()));
    return ids;
}

void RhythmDial::keyPressEvent(QKeyEvent* event) {
    const QStringList ids = spotIds();
    // -1 when nothing is hovered, or when the hovered spot is no longer on show.
    const int at = m_spots.hovered ? int(ids.indexOf(*m_spots.hovered)) : -1;
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
        // Wraps round: with four spots, 3 goes to 0, and -1 also lands on 0, the first.
        if (!ids.isEmpty()) hover(ids[(at + 1) % ids.size()]);
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        // Both 0 and -1 go to the last spot; with four spots that is 3, while 2 goes to 1.
        if (!ids.isEmpty()) hover(ids[(at <= 0 ? ids.size() : at) - 1]);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // A hovered spot can outlast its layer being switched off, so it must still be in the list
        // to open.
        if (m_spots.hovered && ids.contains(*m_spots.hovered)) {
            openSpot(*m_spots.hovered);
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

bool RhythmDial::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The tip depends on the position within the widget, so it is looked up for each request,
        // and a tip left from another spot is hidden when there is none here.
        if (const auto id = spotAt(help->pos()))
            QToolTip::showText(help->globalPos(), Dial::spotTip(*id, m_live), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// ---- The detail popover ----

void RhythmDial::openSpot(const QString& spotId) {
    // An id that no longer has a place on the dial opens nothing and leaves any open popover
    // alone.
    const auto anchor = Dial::anchorOf(spotId, m_board, m_live);
    if (!anchor) return;
    if (m_detail) {
        // Moving to another spot closes the first popover.
        const QString previous = *m_spots.open;
        m_detail->close();
        m_spots.setShown(previous, false);
    }
    m_spots.click(spotId);
    auto* detail = new DialDetail(m_board, Dial::markOf(spotId, m_live), m_model, this);
    m_detail = detail;
    // The handler carries its own spot's id instead of reading the open one, which may belong to a
    // later popover by the time this one is destroyed.
    connect(detail, &QObject::destroyed, this, [this, spotId] {
        m_spots.setShown(spotId, false);
        update();
    });
    // The popover has not been shown yet, so its size is settled here for the placing below.
    detail->adjustSize();
    const QSize size = detail->sizeHint().expandedTo(detail->minimumSize());
    const bool mark = spotId.startsWith(QLatin1String("mark-"));
    // Half a mark's side, turned from design units into widget pixels, so the popover clears the
    // mark. The sleep spot is anchored at a bare point and needs none.
    const double half = mark ? Dial::kMarkSpotSide / 2 * scale() : 0;
    const QPointF centre = mapToGlobal(toWidget(anchor->at));
    const double gap = 6;
    QPointF topLeft;
    // The edge names the side of the spot the popover goes to. For a trailing edge with the spot
    // at (500, 300), half 12 and a popover of 200 by 100, its corner lands at (518, 250).
    switch (Dial::arrowEdge(anchor->hour)) {
    case Dial::Edge::trailing:
        topLeft = {centre.x() + half + gap, centre.y() - size.height() / 2.0};
        break;
    case Dial::Edge::leading:
        topLeft = {centre.x() - half - gap - size.width(), centre.y() - size.height() / 2.0};
        break;
    case Dial::Edge::bottom:
        topLeft = {centre.x() - size.width() / 2.0, centre.y() + half + gap};
        break;
    case Dial::Edge::top:
        topLeft = {centre.x() - size.width() / 2.0, centre.y() - half - gap - size.height()};
        break;
    }
    QPoint place = topLeft.toPoint();
    // No screen is found when the spot's centre lies outside them all; the place is then left
    // unadjusted.
    if (const QScreen* screen = QGuiApplication::screenAt(centre.toPoint())) {
        const QRect room = screen->availableGeometry();
        // On a screen spanning 0 to 1919, a popover 200 wide is held to 1719 at most. std::clamp
        // needs an upper bound no lower than the lower one, so std::max covers a popover larger
        // than the screen, which is pinned to the left or top.
        place.setX(std::clamp(place.x(), room.left(), std::max(room.left(), room.right() - size.width())));
        place.setY(std::clamp(place.y(), room.top(), std::max(room.top(), room.bottom() - size.height())));
    }
    detail->move(place);
    detail->show();
    update();
}

} // namespace vitrel
