#pragma once

#include "report/records/ReportFacts.h"

#include <QColor>
#include <QLabel>

#include <optional>

class QPaintEvent;

namespace vitrel {

// One change figure: arrow and words ("↑ 12 min more"), green when the change
// is good for the person, orange when bad, secondary when neither. Assistive
// technology hears the whole sentence, ending in ", better" or ", worse".
// A coloured figure takes the shade of its colour that reads on what lies
// under it, wherever it is put.
class DeltaLabel : public QLabel {
    Q_OBJECT
public:
    DeltaLabel(const ReportFact& fact, const QFont& font, QWidget* parent = nullptr);

    // The text read aloud for a change fact.
    static QString spoken(const ReportFact& fact);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> m_tone; // none: the secondary text colour
};

} // namespace vitrel
