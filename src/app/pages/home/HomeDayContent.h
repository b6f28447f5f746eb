#pragma once

#include "app/pages/home/RhythmSide.h"
#include "home/RhythmBoard.h"

#include <QLayout>
#include <QWidget>

#include <array>
#include <optional>

namespace vitrel {

class HomeModel;
class MinuteTicker;
class NightsChart;
class RhythmDial;

// The row of the dial and its side card: side by side at the largest dial
// size that fits the width, else the dial above the card at the full width.
class DialRowLayout : public QLayout {
    Q_OBJECT
public:
    static constexpr std::array<int, 4> kSizes = {640, 540, 460, 400};
    static constexpr int kSpacing = 24;

    // The dial size of the first side-by-side arrangement that fits `width`;
    // none: the card goes under the dial.
    static std::optional<int> dialSize(int width);

    DialRowLayout(RhythmDial* dial, RhythmSide* side, QWidget* parent);
    ~DialRowLayout() override;

    std::optional<int> arranged() const { return m_arranged; }

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool place);

    QLayoutItem* m_dial = nullptr;
    QLayoutItem* m_side = nullptr;
    std::optional<int> m_arranged;
    int m_width = kSizes.front() + kSpacing + RhythmSide::kWidth;
};

// The day view below the heading block: the dial with its side card, then
// the chart of recent nights. One minute ticker moves the dial's hand and the
// side card's list while the view is on screen.
class HomeDayContent : public QWidget {
    Q_OBJECT
public:
    HomeDayContent(HomeModel& home, const RhythmBoard& rhythm, QWidget* parent = nullptr);

    RhythmDial* dial() const { return m_dial; }
    RhythmSide* side() const { return m_side; }
    NightsChart* nights() const { return m_nights; }
    DialRowLayout* row() const { return m_row; }
    MinuteTicker* ticker() const { return m_ticker; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void tick(const QDateTime& now);

    RhythmDial* m_dial = nullptr;
    RhythmSide* m_side = nullptr;
    NightsChart* m_nights = nullptr;
    DialRowLayout* m_row = nullptr;
    MinuteTicker* m_ticker = nullptr;
};

// The day view's content for `rhythm`.
QWidget* makeHomeDayContent(HomeModel& home, const RhythmBoard& rhythm, QWidget* parent);

} // namespace vitrel
