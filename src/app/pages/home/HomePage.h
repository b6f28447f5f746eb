#pragma once

#include "app/kit/widgets/HealthPage.h"
#include "app/model/HomeModel.h"

#include <QPointer>
#include <QString>

#include <optional>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vitrel {

class AppModel;
class MapView;
class Place;

// The Home page: a toolbar row with the title, the subtitle, the switch
// between the map of the week and the last day, and "Ask Advisor"; below it
// either "Nothing here yet" or a scrolling column of the heading block and the
// view's content. Built from the app model's boards; rebuilt when they, the
// report book or the page's settings change, never on a paint or a hover.
// Switching the view starts the new one at the top.
class HomePage : public kit::HealthPage {
    Q_OBJECT
public:
    static constexpr int kMapColumnWidth = 1020;
    static constexpr int kDayColumnWidth = 1050;
    static inline const QString kMapIntro = QStringLiteral(
        "Each side of the map is one part of your health, scored against your own usual (the 30 days before "
        "this week). Opposite sides pull against each other: when one grows, look at the other.");
    static inline const QString kDayIntro = QStringLiteral(
        "One turn of the dial is the last 24 hours, midnight at the top: today up to the hand, yesterday after "
        "it. From the outside in: what you logged, last night's sleep stages, heart rate by the hour over your "
        "usual, and steps.");

    // "Last 7 days to 5 Mar" in the map view, "5 Mar" in the day view, "" without a day.
    static QString subtitle(HomeModel::View view, const HomeBoard& home, const RhythmBoard& rhythm);

    explicit HomePage(AppModel& model, QWidget* parent = nullptr);

    HomeModel& home() const { return m_home; }
    QString subtitle() const;
    MapView* mapView() const { return m_mapView; }

protected:
    bool build(QVBoxLayout* column) override;

private:
    QWidget* makeToolbar();
    QWidget* makeIntro(const QString& headline, HomeModel::View view);
    void syncSwitch();
    void askAdvisor();

    AppModel& m_model;
    HomeModel& m_home;
    QButtonGroup* m_switch = nullptr;
    QLabel* m_subtitle = nullptr;
    QWidget* m_column = nullptr;
    MapView* m_mapView = nullptr;
    std::optional<HomeModel::View> m_shownView;
};

// The Home page for `place` (a home place).
QWidget* makeHomePage(const Place& place, AppModel& model, QWidget* parent = nullptr);

} // namespace vitrel
