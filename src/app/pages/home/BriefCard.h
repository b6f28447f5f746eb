#pragma once

#include "app/kit/widgets/Card.h"
#include "home/Brief.h"

#include <QColor>
#include <QPalette>

#include <functional>

namespace vitrel {

class HomeModel;

// "Since your last sync": the home brief's lines, each with its area, a "New"
// mark and its question as a link to the advisor, with "Explain" for the whole
// brief and a hide button that keeps the card away until the brief changes.
class BriefCard : public kit::Card {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 964;
    static inline const QString kExplainQuestion =
        QStringLiteral("What changed since my last sync, and what matters most today?");

    BriefCard(const Brief& brief, HomeModel& home, QWidget* parent = nullptr);

    // Each line's id, ":" and text, joined with "|".
    static QString signature(const Brief& brief);
    // The colour of a line's area: warning ink for notice and watch, else the accent.
    static QColor areaColor(Finding::Severity severity, const QPalette& palette);

    const Brief& brief() const { return m_brief; }

private:
    Brief m_brief;
};

} // namespace vitrel
