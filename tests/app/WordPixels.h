#pragma once

// How every word in a window reads on screen. The window is drawn twice:
// once through a paint device that keeps each text as it is drawn (its
// words, font, pen, place in the window and the widget that draws it), and
// once to a picture; each text's ink is then read against the pixels that
// really lie under it in the picture (the commonest colour there, away from
// the ink), as a person sees it. Texts in labels, buttons, rows, links and
// those a widget paints itself (hero captions, chart labels, figures on a
// cover) are all drawn through the painter, so none is left out.

#include "app/CommonestColour.h"
#include "app/kit/ink/TextInk.h"
#include "app/kit/ink/Theme.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QColor>
#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QScrollBar>
#include <QString>
#include <QTextItem>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace vitrel::test::wordpixels {

// A word reads as painted, too: its strongest pixel reaches its need, less
// this share (a word in a tone that reads lands a level of grey lighter
// where its thin stems fall between pixels; a word drawn too small, placed
// between pixels or in an ink picked for another ground loses far more).
constexpr double kPaintedShare = 0.99;
// A control shown as an icon alone: its glyph's strongest pixel reads this
// much on what lies around it.
constexpr double kGlyphNeed = 3.0;
// Pictures up to this side are icons; a larger one is a drawing.
constexpr int kIconSide = 64;

// A picture drawn (a pixmap or an image): the words in it, if any, were
// drawn elsewhere, out of the recorder's sight.
struct DrawnPicture {
    QRect at; // in the window
    QPointer<const QWidget> by;
    QString kind;
};

// One text as drawn.
struct Word {
    QString text;
    QColor ink; // the pen, with the painter's opacity in its alpha
    QRect at;   // in the window, the part of it that shows
    QFont font;
    double pixelSize = 0;
    QPointer<const QWidget> by; // the widget that draws it
    QString kind;               // its class and name
};

// What a word reads as.
struct Reading {
    Word word;
    QColor ground;
    double ratio = 0;
    double needed = 4.5;
    // The word's strongest pixel in the picture and its contrast on the ground.
    QColor strongest;
    double painted = 0;
};

class Recorder;

class RecordingEngine : public QPaintEngine {
public:
    explicit RecordingEngine(Recorder* to) : QPaintEngine(QPaintEngine::AllFeatures), m_to(to) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override { picture(r); }
    void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
        picture(r);
    }
    void drawTiledPixmap(const QRectF& r, const QPixmap&, const QPointF&) override { picture(r); }
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override;
    Type type() const override { return QPaintEngine::User; }

private:
    void picture(const QRectF& r);
    Recorder* m_to;
};

class Recorder : public QPaintDevice {
public:
    explicit Recorder(QSize size) : m_size(size), m_engine(std::make_unique<RecordingEngine>(this)) {}
    ~Recorder() override = default;
    QPaintEngine* paintEngine() const override { return m_engine.get(); }
    std::vector<Word> words;
    std::vector<DrawnPicture> pictures;

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return int(m_size.width() * 25.4 / 96);
        case PdmHeightMM:
            return int(m_size.height() * 25.4 / 96);
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize m_size;
    std::unique_ptr<RecordingEngine> m_engine;
};

inline QString describe(const QWidget* w) {
    if (!w) return QStringLiteral("?");
    QString s = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) s += QLatin1Char('#') + w->objectName();
    return s;
}

inline void RecordingEngine::picture(const QRectF& r) {
    QPainter* painter = this->painter();
    if (!painter) return;
    const auto* widget = dynamic_cast<const QWidget*>(painter->device());
    DrawnPicture pic;
    pic.at = painter->deviceTransform().mapRect(r).toAlignedRect();
    pic.by = widget;
    pic.kind = describe(widget);
    m_to->pictures.push_back(pic);
}

inline void RecordingEngine::drawTextItem(const QPointF& p, const QTextItem& item) {
    QPainter* painter = this->painter();
    if (!painter || item.text().trimmed().isEmpty()) return;
    const auto* widget = dynamic_cast<const QWidget*>(painter->device());
    QColor ink = painter->pen().color();
    if (painter->pen().style() == Qt::NoPen || !ink.isValid()) return;
    ink.setAlphaF(float(ink.alphaF() * painter->opacity()));
    if (ink.alpha() == 0) return;
    const QRectF logical(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
    const QTransform toDevice = painter->deviceTransform();
    QRegion shows(toDevice.mapRect(logical).toAlignedRect());
    const QRect whole = shows.boundingRect();
    if (!systemClip().isEmpty()) shows &= systemClip();
    if (painter->hasClipping()) shows &= toDevice.map(painter->clipRegion());
    const QRect at = shows.boundingRect();
    // A text mostly out of sight (cut by a view's edge) is not read.
    if (at.isEmpty() || double(at.width()) * at.height() < 0.6 * double(whole.width()) * whole.height())
        return;
    Word w;
    w.text = item.text();
    w.ink = ink;
    w.at = at;
    w.font = item.font();
    const double scale = std::sqrt(std::abs(toDevice.determinant()));
    w.pixelSize =
        (item.font().pixelSize() > 0 ? item.font().pixelSize() : QFontInfo(item.font()).pixelSize()) *
        (scale > 0 ? scale : 1);
    w.by = widget;
    w.kind = describe(widget);
    m_to->words.push_back(w);
}

// Every text drawn in `root` as it is now, in `root`'s coordinates. Texts
// of disabled controls are left out (they need not read), and so are those
// of widgets hidden or out of sight.
inline std::vector<Word> wordsIn(QWidget* root) {
    Recorder recorder(root->size());
    root->render(&recorder, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    std::vector<Word> out;
    for (Word& w : recorder.words) {
        if (w.by && !w.by->isEnabled()) continue;
        out.push_back(std::move(w));
    }
    return out;
}

// Every picture (pixmap or image) drawn in `root` as it is now, of widgets
// shown, in `root`'s coordinates.
inline std::vector<DrawnPicture> picturesIn(QWidget* root) {
    Recorder recorder(root->size());
    root->render(&recorder, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return recorder.pictures;
}

// The ground under a word: the commonest colour in its rectangle among the
// pixels well away from its ink (near shades counted together, averaged).
// Invalid when the word does not show there at all (something is drawn
// over it).
inline QColor groundUnder(const QImage& picture, const Word& word) {
    const QRect inner = word.at & picture.rect();
    if (inner.width() < 2 || inner.height() < 2) return {};
    const QColor inkLanded = word.ink;
    const QColor ground = commonestColour(picture, inner, [&inkLanded](QRgb c) {
        return inkLanded.alpha() != 255 || std::abs(qRed(c) - inkLanded.red()) +
                                                   std::abs(qGreen(c) - inkLanded.green()) +
                                                   std::abs(qBlue(c) - inkLanded.blue()) >=
                                               24;
    });
    if (!ground.isValid()) return {};
    // The text shows: some pixel goes at least a third of the way from the
    // ground towards its ink (else it lies under something drawn later).
    const QColor landed = kit::Design::blended(word.ink, ground);
    const double way[3] = {double(landed.red() - ground.red()), double(landed.green() - ground.green()),
                           double(landed.blue() - ground.blue())};
    const double length = way[0] * way[0] + way[1] * way[1] + way[2] * way[2];
    if (length < 1) return ground;
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const double t =
                ((qRed(row[x]) - ground.red()) * way[0] + (qGreen(row[x]) - ground.green()) * way[1] +
                 (qBlue(row[x]) - ground.blue()) * way[2]) /
                length;
            if (t >= 0.34) return ground;
        }
    }
    return {};
}

// The pixel of `word` that goes furthest from `ground` towards its ink.
inline QColor strongestPixel(const QImage& picture, const Word& word, const QColor& ground) {
    const QRect inner = word.at & picture.rect();
    const QColor landed = kit::Design::blended(word.ink, ground);
    const double way[3] = {double(landed.red() - ground.red()), double(landed.green() - ground.green()),
                           double(landed.blue() - ground.blue())};
    const double length = way[0] * way[0] + way[1] * way[1] + way[2] * way[2];
    if (length < 1) return ground;
    double most = -1;
    QColor best = ground;
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const double t =
                ((qRed(row[x]) - ground.red()) * way[0] + (qGreen(row[x]) - ground.green()) * way[1] +
                 (qBlue(row[x]) - ground.blue()) * way[2]) /
                length;
            if (t > most) {
                most = t;
                best = QColor(row[x]);
            }
        }
    }
    return best;
}

inline void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Every word in `root` as it shows now, read against the pixels under it.
inline std::vector<Reading> readShown(QWidget* root) {
    settle();
    const QImage picture = root->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::vector<Reading> out;
    for (const Word& w : wordsIn(root)) {
        const QColor ground = groundUnder(picture, w);
        if (!ground.isValid()) continue;
        Reading r;
        r.word = w;
        r.ground = ground;
        r.ratio = kit::Design::contrast(w.ink, ground);
        r.strongest = strongestPixel(picture, w, ground);
        r.painted = kit::Design::contrast(r.strongest, ground);
        r.needed = kit::TextInk::needed(w.pixelSize, w.font.weight() >= QFont::Bold);
        out.push_back(r);
    }
    return out;
}

// Every word in `root` read against the pixels under it, with each view
// that scrolls taken through its whole length a view's height at a time,
// and across its width where it scrolls sideways (the words met more than
// once read once).
inline std::vector<Reading> readAll(QWidget* root) {
    settle();
    std::vector<Reading> out;
    QHash<QString, bool> seen;
    const auto take = [&] {
        for (Reading& r : readShown(root)) {
            const QString key = r.word.text + QLatin1Char('|') + r.word.ink.name(QColor::HexArgb) +
                                QLatin1Char('|') + r.ground.name() + QLatin1Char('|') + r.word.kind;
            if (seen.contains(key)) continue;
            seen.insert(key, true);
            out.push_back(std::move(r));
        }
    };
    take();
    // The outermost views that scroll: each taken down its length.
    for (QAbstractScrollArea* area : root->findChildren<QAbstractScrollArea*>()) {
        if (!area->isVisible()) continue;
        bool inner = false;
        for (QWidget* up = area->parentWidget(); up && up != root; up = up->parentWidget())
            if (qobject_cast<QAbstractScrollArea*>(up)) inner = true;
        if (inner) continue;
        QScrollBar* down = area->verticalScrollBar();
        QScrollBar* across = area->horizontalScrollBar();
        const int downWas = down->value();
        const int acrossWas = across->value();
        const int downStep = std::max(40, area->viewport()->height() - 40);
        const int acrossStep = std::max(40, area->viewport()->width() - 40);
        for (int v = 0; v < down->maximum() + downStep; v += downStep) {
            down->setValue(std::min(v, down->maximum()));
            for (int h = 0; h < across->maximum() + acrossStep; h += acrossStep) {
                across->setValue(std::min(h, across->maximum()));
                if (v > 0 || h > 0) take();
                if (across->value() == across->maximum()) break;
            }
            if (down->value() == down->maximum()) break;
        }
        down->setValue(downWas);
        across->setValue(acrossWas);
    }
    settle();
    return out;
}

// How the glyph of a control shown as an icon alone reads.
struct GlyphReading {
    QPointer<const QAbstractButton> control;
    QString kind;
    QColor ground;    // the commonest colour over the control: its face, or what lies under it
    QColor strongest; // the glyph's pixel furthest from it
    double ratio = 0;
};

// Whether `button` shows its icon and no words.
inline bool showsIconAlone(const QAbstractButton* button) {
    if (button->icon().isNull()) return false;
    if (const auto* tool = qobject_cast<const QToolButton*>(button))
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly) return true;
    return button->text().trimmed().isEmpty();
}

// The glyph of every control in `root` shown whole as an icon alone, read in
// a picture of `root` as it shows now: its strongest pixel, inside the icon's
// square at the control's middle, against the commonest colour over the control.
inline std::vector<GlyphReading> readGlyphs(QWidget* root) {
    settle();
    const QImage picture = root->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::vector<GlyphReading> out;
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || !button->isEnabled() || !showsIconAlone(button)) continue;
        const QRect at(button->mapTo(root, QPoint(0, 0)), button->size());
        QRect room = root->rect();
        for (const QWidget* up = button->parentWidget(); up && up != root; up = up->parentWidget())
            room &= QRect(up->mapTo(root, QPoint(0, 0)), up->size());
        if ((at & room) != at) continue;
        GlyphReading r;
        r.control = button;
        r.kind = describe(button);
        r.ground = commonestColour(picture, at & picture.rect(), [](QRgb) { return true; });
        QRect icon(QPoint(0, 0), button->iconSize().boundedTo(at.size()));
        icon.moveCenter(at.center());
        double most = 0;
        for (int y = icon.top(); y <= icon.bottom(); ++y)
            for (int x = icon.left(); x <= icon.right(); ++x) {
                const QColor c(picture.pixel(x, y));
                if (const double ratio = kit::Design::contrast(c, r.ground); ratio > most) {
                    most = ratio;
                    r.strongest = c;
                }
            }
        r.ratio = most;
        out.push_back(r);
    }
    return out;
}

} // namespace vitrel::test::wordpixels
