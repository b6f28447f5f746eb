#pragma once

#include "app/pages/home/RhythmLive.h"
#include "home/RhythmBoard.h"

#include <QWidget>

#include <array>

class QAbstractButton;
class QVBoxLayout;

namespace vitrel {

namespace kit {
class Card;
} // namespace kit
class HomeModel;

// The column beside the dial: the three switches of the dial's layers with
// its colour legend, the rhythm figures as tiles, and the list of what was
// logged in the last 24 hours, which follows the minute.
class RhythmSide : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 330;

    // "Last 24 hours" on today's board, else "On 7 Oct".
    static QString listTitle(const RhythmBoard& rhythm, const RhythmLive& live);

    RhythmSide(const RhythmBoard& rhythm, HomeModel& model, QWidget* parent = nullptr);

    // Lists the marks of the window that ends at `now`.
    void setNow(const QDateTime& now);

    QAbstractButton* layerButton(int index) const { return m_layers[size_t(index)]; }

private:
    QWidget* makeLayersCard();
    QWidget* makeFigures();
    void fillList();
    void syncLayers();

    RhythmBoard m_board;
    HomeModel& m_model;
    RhythmLive m_live;
    bool m_listed = false;
    std::array<QAbstractButton*, 3> m_layers{};
    kit::Card* m_list = nullptr;
};

} // namespace vitrel
