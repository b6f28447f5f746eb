#pragma once

#include "app/model/LabWizardText.h"
#include "lab/LabExperiment.h"
#include "lab/LabResult.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace vitrel {

// The status of one Lab test as one upper-case word on a tinted tag. The
// caller passes the test and its current result; the badge only draws.
class LabBadge : public QWidget {
    Q_OBJECT
public:
    LabBadge(const LabExperiment& test, const LabResult& result, QWidget* parent = nullptr);
    const LabWizardText::Badge& style() const { return m_style; }
    static QColor color(LabWizardText::BadgeTone tone, const QPalette& palette);
    // The tag's fill (the tone, faint) over a card, and its word, the tone
    // made readable (4.5:1) on that fill.
    static QColor fill(LabWizardText::BadgeTone tone, const QPalette& palette);
    static QColor ink(LabWizardText::BadgeTone tone, const QPalette& palette);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LabWizardText::Badge m_style;
};

} // namespace vitrel
