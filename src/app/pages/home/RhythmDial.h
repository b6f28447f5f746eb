#pragma once

#include "app/kit/ink/CrispWord.h"
#include "app/pages/home/DialDetail.h"
#include "app/pages/home/DialRules.h"
#include "app/pages/home/RhythmLive.h"
#include "home/RhythmBoard.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QRgb>
#include <QTransform>
#include <QWidget>

#include <optional>
#include <vector>

class QPainter;

namespace vitrel {

class HomeModel;

// The 24-hour dial: a clock face with midnight at the top showing the last
// 24 hours (or the board's own day when it is not today's). From the outside
// in: the hour ticks, what was logged over the hourly active energy, last
// night's sleep stages, heart rate by the hour over the usual, the steps
// ring, the hand at now and the hub that sums up last night. It is drawn at
// 640 × 640 and scaled to the widget; the pointer lights a mark or the night
// with its tooltip, and a click (or Return on the spot picked with the arrow
// keys) opens its detail beside it.
class RhythmDial : public QWidget {
    Q_OBJECT
public:
    RhythmDial(const RhythmBoard& rhythm, HomeModel& model, QWidget* parent = nullptr);

    // Moves the dial to `now`: the hand and the live window; a repaint, no rebuild.
    void setNow(const QDateTime& now);

    const RhythmLive& live() const { return m_live; }
    const Dial::SpotState& spots() const { return m_spots; }
    DialDetail* detail() const { return m_detail; }
    // The widget point of a design-canvas point.
    QPointF toWidget(QPointF design) const;
    // Opens the detail of `spotId` as a click would.
    void openSpot(const QString& spotId);

    QSize sizeHint() const override { return {640, 640}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // What the kept face shows: everything but the hand (which moves each
    // minute) and the word "now" beside it. The hourly values and marks of
    // the live window change at most a few times an hour.
    struct FaceKey {
        QSize size;
        qreal pixelRatio = 0; // 0: drawn, not kept
        qint64 palette = 0;
        bool logged = false;
        bool sleep = false;
        bool heart = false;
        // What lies under the dial, which its words' inks read on (the page's
        // wash moves under it as the page scrolls).
        std::vector<QRgb> grounds;
        RhythmLive live; // without its hand
        bool operator==(const FaceKey&) const = default;
    };
    bool faceIsKept(qreal pixelRatio) const;
    // Makes the face again when what it shows changed: its words and their
    // inks, and (at a pixel ratio) its pictures under and over the hand.
    void keepFace(qreal pixelRatio);
    void placeOnCanvas(QPainter& p) const;
    QTransform canvas() const;

    double scale() const;
    QPointF toDesign(QPointF widget) const;
    std::optional<QString> spotAt(QPointF widget) const;
    void hover(const std::optional<QString>& id);
    QStringList spotIds() const;
    void readLayers();

    // Under the hand: the ticks and the layers shown.
    void paintFace(QPainter& p) const;
    void paintTicks(QPainter& p) const;
    // A word of the dial in `font` (design units) in `box`, placed to show
    // crisp, in the shade of `ink` that reads on `fill` (what the dial
    // painted under it) over what lies under the dial.
    kit::CrispWord word(const QString& text, const QRectF& box, const QFont& font, const QColor& ink,
                        const QColor& fill = Qt::transparent, Qt::Alignment align = Qt::AlignCenter) const;
    // The hour numerals.
    std::vector<kit::CrispWord> numerals() const;
    QFont legible(const QFont& font) const;
    void paintLogged(QPainter& p) const;
    void paintSleep(QPainter& p) const;
    void paintHeart(QPainter& p) const;
    void paintHand(QPainter& p) const;
    void paintHighlights(QPainter& p) const;
    // The hub's card, and the symbol beside its daylight line.
    void paintHub(QPainter& p) const;
    // A line of words on the hub, in design units: the symbol's box beside
    // it, if it has one.
    struct HubLine {
        QString text;
        QFont font;
        QColor ink;
        QRectF box;
        std::optional<QRectF> symbol;
    };
    std::vector<HubLine> hubLines() const;
    // "now" beside the hand's foot, placed again when the hand moves.
    void paintNow(QPainter& p);

    RhythmBoard m_board;
    HomeModel& m_model;
    RhythmLive m_live;
    Dial::SpotState m_spots;
    QPointer<DialDetail> m_detail;
    bool m_showLogged = true;
    bool m_showSleep = true;
    bool m_showHeart = true;
    std::optional<FaceKey> m_faceKey;
    QPixmap m_face;
    QPixmap m_hub;
    // The words of the kept face, their inks picked as it was made.
    std::vector<kit::CrispWord> m_numerals;
    std::vector<kit::CrispWord> m_hubWords;
    struct Symbol {
        QRectF box; // design units
        QColor ink;
    };
    std::optional<Symbol> m_hubSymbol;
    std::optional<double> m_nowAt;
    kit::CrispWord m_now;
};

} // namespace vitrel
