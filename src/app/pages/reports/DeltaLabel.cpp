/*
 * Shows one change fact as a coloured label and gives it a fuller sentence as its accessible name.
 * The constructor turns the linter's tone into either a stored colour, which is applied at each
 * paint, or the secondary text tone, which is set once.
 */
#include "app/pages/reports/DeltaLabel.h"

#include "app/kit/ink/HomeColor.h"
#include "app/kit/ink/InkOnFill.h"
#include "app/kit/ink/Theme.h"
#include "app/kit/ink/Tone.h"
#include "report/checks/ReportLinter.h"

namespace vitrel {

DeltaLabel::DeltaLabel(const ReportFact& fact, const QFont& font, QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("deltaLabel"));
    const ReportLinter::Delta delta = ReportLinter::delta(fact);
    setTextFormat(Qt::PlainText);
    setText(delta.text());
    setFont(font);
    setAccessibleName(spoken(fact));
    // A neutral change leaves m_tone empty, so paintEvent passes over the marking and the tone set
    // here stays.
    switch (delta.tone) {
    case ReportLinter::Tone::good:
        m_tone = kit::Design::accent(palette());
        break;
    case ReportLinter::Tone::bad:
        m_tone = kit::HomeColor::lowStrong();
        break;
    case ReportLinter::Tone::neutral:
        kit::setTone(this, kit::Tone::Secondary);
        break;
    }
}

// The marking comes before the base class draws, and reads the card colour anew each time, so it
// follows a changed palette.
void DeltaLabel::paintEvent(QPaintEvent* event) {
    if (m_tone) kit::InkOnFill::markLabel(this, *m_tone, Qt::transparent, kit::Design::card(palette()));
    QLabel::paintEvent(event);
}

// With label "Sleep", display "7 h" and words "12 min more", a good change reads "Sleep: 7 h, 12
// min more, better". A neutral one ends after the words.
QString DeltaLabel::spoken(const ReportFact& fact) {
    const ReportLinter::Delta delta = ReportLinter::delta(fact);
    QString text = fact.label + QStringLiteral(": ") + fact.display + QStringLiteral(", ") + delta.words;
    if (delta.tone == ReportLinter::Tone::good) text += QStringLiteral(", better");
    if (delta.tone == ReportLinter::Tone::bad) text += QStringLiteral(", worse");
    return text;
}

} // namespace vitrel
