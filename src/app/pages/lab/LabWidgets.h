#pragma once

#include "app/kit/widgets/Buttons.h"
#include "app/kit/widgets/EmptyState.h"
#include "app/kit/widgets/FlowGrid.h"
#include "app/kit/widgets/Labels.h"
#include "app/kit/widgets/Layouts.h"
#include "app/kit/widgets/Stepper.h"
#include "app/kit/widgets/Tile.h"
#include "app/model/LabWizardText.h"

#include <QColor>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;

// The small widgets the Lab page is made of, beside the kit's.
namespace vitrel::lab {

using kit::button;
using kit::clear;
using kit::column;
using kit::elidedLabel;
using kit::EmptyState;
using kit::FlowGrid;
using kit::label;
using kit::linkButton;
using kit::prominentButton;
using kit::setInk;
using kit::showAdded;
using kit::Stepper;
using kit::styled;
using kit::symbol;
using kit::Tile;
using kit::tinted;

// A filled circle with a short text in it.
class Dot : public QWidget {
public:
    Dot(int diameter, QColor fill, QColor ink, QString text, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_diameter;
    QColor m_fill;
    QColor m_ink;
    QString m_text;
};

// The present values as a line between their lowest and highest.
class Sparkline : public QWidget {
public:
    Sparkline(std::vector<std::optional<double>> values, QColor color, int height, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<std::optional<double>> m_values;
    QColor m_color;
};

// One bar per day, oldest on the left, filled where the change was logged.
class DayStrip : public QWidget {
public:
    DayStrip(std::vector<bool> days, bool chosen, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<bool> m_days;
    bool m_chosen;
};

// The plan as a bar of its parts.
class TimelineBar : public QWidget {
public:
    explicit TimelineBar(LabWizardText::Timeline timeline, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LabWizardText::Timeline m_timeline;
};

// ---- Helpers ----
QFont titleFont(); // the page title: large and bold
// Rich text of pieces: strong runs bold, or semibold in `strongColor` when given.
QString html(const LabWizardText::Pieces& pieces, const std::optional<QColor>& strongColor = std::nullopt);
QLabel* richLabel(const LabWizardText::Pieces& pieces, const QFont& font, const QColor& color,
                  const std::optional<QColor>& strongColor = std::nullopt, QWidget* parent = nullptr);
QColor orange();

// `l`, named `name` so that tests and styles can find it.
QLabel* named(QLabel* l, const QString& name);

} // namespace vitrel::lab
