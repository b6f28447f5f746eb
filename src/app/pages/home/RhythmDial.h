#pragma once

#include "app/pages/home/DialDetail.h"
#include "app/pages/home/DialRules.h"
#include "app/pages/home/RhythmLive.h"
#include "home/RhythmBoard.h"

#include <QPointer>
#include <QWidget>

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
    void placeOnCanvas(QPainter& p) const;

    double scale() const;
    QPointF toDesign(QPointF widget) const;
    std::optional<QString> spotAt(QPointF widget) const;
    void hover(const std::optional<QString>& id);
    QStringList spotIds() const;
    void readLayers();

    void paintTicks(QPainter& p) const;
    // The hour numerals. The dial is drawn whole at each paint, words
    // included, so each takes its ink against what lies under it now.
    void paintNumerals(QPainter& p) const;
    // A word of the dial in `font` (design units) centred in `box`, in the
    // shade of `ink` that reads on `fill` (what the dial painted under it)
    // over what lies under the dial.
    void paintWord(QPainter& p, const QString& text, const QRectF& box, const QFont& font, const QColor& ink,
                   const QColor& fill = Qt::transparent) const;
    QFont legible(const QFont& font) const;
    void paintLogged(QPainter& p) const;
    void paintSleep(QPainter& p) const;
    void paintHeart(QPainter& p) const;
    void paintHand(QPainter& p) const;
    void paintHighlights(QPainter& p) const;
    void paintHub(QPainter& p) const;
    void paintHubWords(QPainter& p) const;
    void paintNow(QPainter& p) const;

    RhythmBoard m_board;
    HomeModel& m_model;
    RhythmLive m_live;
    Dial::SpotState m_spots;
    QPointer<DialDetail> m_detail;
    bool m_showLogged = true;
    bool m_showSleep = true;
    bool m_showHeart = true;
};

} // namespace vitrel
