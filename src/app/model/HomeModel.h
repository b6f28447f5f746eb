#pragma once

#include "app/model/FeatureModel.h"
#include "app/model/Place.h"
#include "health/HealthBoard.h"
#include "home/Brief.h"
#include "home/HomeBoard.h"
#include "home/RhythmBoard.h"
#include "report/records/ReportRun.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace vitrel {

class AppModel;

// The Home page's own state and the decisions behind it, without widgets: the
// view on screen and the hidden brief (both stored settings), the area the
// person picked, which brief and which report cards to show, and the page's
// questions to the advisor. The page reads the boards through here, so the
// app model's caches are current first.
class HomeModel : public FeatureModel {
    Q_OBJECT
public:
    enum class View { map, day };

    static inline const QString kViewKey = QStringLiteral("home.view");
    static inline const QString kHiddenBriefKey = QStringLiteral("home.hiddenBrief");

    // The dial's three layers, each a stored setting that is on when missing.
    enum class Layer { logged, sleep, heart };
    static QString layerKey(Layer layer);

    explicit HomeModel(AppModel& model);


    // "map" and "day"; any other text reads as the map.
    static QString rawValue(View view);
    static View viewFromRaw(const QString& raw);

    View view() const;
    void setView(View view);
    QString hiddenBrief() const;
    void setHiddenBrief(const QString& signature);

    // The area the person picked on the map; forgotten when the window leaves Home.
    const std::optional<HomeBoard::Kind>& selected() const { return m_selected; }
    void setSelected(std::optional<HomeBoard::Kind> kind);

    bool showsLayer(Layer layer) const;
    void setLayer(Layer layer, bool on);

    // The boards, rebuilt first when the phone data changed.
    const HomeBoard& home();
    const RhythmBoard& rhythm();
    const HealthBoard& health();
    // The app's clock.
    QDateTime now() const;

    // The brief the map view shows: none when no finding makes a line or the
    // person hid a brief with the same signature.
    std::optional<Brief> brief();
    // The recent report runs shown as cards, at most three.
    std::vector<ReportRun> reportCards() const;

    // Hides this brief until its signature changes.
    void hideBrief(const Brief& brief);
    // Starts a new chat and asks `question` in it.
    void ask(const QString& question);
    // Goes to `place` unless a selection switch holds navigation.
    void open(const Place& place);
    // The Sleep page at `night` (none: its own choice), the Training page at a
    // session; the selection is set even while navigation is held.
    void openNight(const std::optional<QString>& night);
    void openSession(const QString& sessionID);

    // ---- Pure rules of the page ----
    // Nothing to show in either view: no scored area and no rhythm day.
    static bool isEmpty(const HomeBoard& home, const RhythmBoard& rhythm);
    // The toolbar's question for the view on screen.
    static QString question(View view);
    // The picked area when the board has it, else the board's default area.
    static const HomeBoard::Area* shownArea(const HomeBoard& home, std::optional<HomeBoard::Kind> selected);
    // Each line's id, ":" and text, joined with "|".
    static QString signature(const Brief& brief);
    // The brief to show for this signature of a hidden one.
    static std::optional<Brief> visibleBrief(std::optional<Brief> brief, const QString& hidden);
    // The fixed question about an area, and the page that shows it (none for mind and light).
    static QString areaQuestion(HomeBoard::Kind kind);
    static std::optional<Place> areaPlace(HomeBoard::Kind kind);
    static QString areaPageName(HomeBoard::Kind kind);

Q_SIGNALS:
    void viewChanged();
    void hiddenBriefChanged();
    void selectedChanged();
    void layersChanged();

private:
    std::optional<HomeBoard::Kind> m_selected;
};

} // namespace vitrel
