#pragma once

#include "report/records/HydratedBlock.h"
#include "report/records/ReportRun.h"

#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

namespace vitrel {

class HomeModel;

// "Reports": a row of cards for the recent report runs, each opening its
// report; a quiet run (stable, or too little data) gets one plain sentence.
class ReportCards : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 964;

    // ---- Pure rules ----
    static bool isQuiet(const ReportRun& run);
    static QString quietLine(const ReportRun& run);
    // The first tile of the first tiles block of the run's own document.
    static std::optional<HydratedBlock::Tile> firstTile(const ReportRun& run);
    // The large and the small text of a tile.
    static std::pair<QString, QString> tileTexts(const HydratedBlock::Tile& tile);
    // "MORNING BRIEF · 3–9 MAR".
    static QString topLine(const ReportRun& run);
    static bool showsBadge(const ReportRun& run);

    ReportCards(const std::vector<ReportRun>& runs, HomeModel& home, QWidget* parent = nullptr);

private:
    QWidget* card(const ReportRun& run);

    HomeModel& m_home;
};

} // namespace vitrel
