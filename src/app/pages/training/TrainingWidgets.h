#pragma once

#include "app/kit/ink/Tone.h"
#include "app/kit/ink/Typography.h"
#include "app/kit/widgets/Panel.h"
#include "app/pages/training/TrainingText.h"

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QWidget>

#include <functional>

class QHBoxLayout;

// The small views of the Training page: labels in the kit's text styles,
// the hero's painted pieces, badges and the painted rows of the cards.
namespace vitrel::TrainingWidgets {

// The accent of the session page: the ask row's icon, effort bars, week bars.
QColor violet();
// The hero's gradient ends.
QColor heroTop();
QColor heroBottom();

// A colour from the palette it is drawn with, so it follows light and dark.
using Ink = std::function<QColor(const QPalette&)>;
Ink orangeInk();
Ink accentInk();

// A plain-text label in a text style and a kit tone.
QLabel* label(const QString& text, kit::TextStyle style, QFont::Weight weight, kit::Tone tone,
              QWidget* parent);
QLabel* label(const QString& text, kit::TextStyle style, kit::Tone tone, QWidget* parent);
// A plain-text label in white at an opacity: the hero's texts.
QLabel* whiteLabel(const QString& text, const QFont& font, double opacity, QWidget* parent);

// A symbol, a title and an optional description, centred.
QWidget* emptyView(const QString& symbol, const QString& title, const QString& description, QWidget* parent);

// A text on a capsule of its own ink at `fillOpacity`.
class Badge : public QWidget {
    Q_OBJECT
public:
    Badge(QString text, const QFont& font, Ink ink, double fillOpacity, QMargins padding,
          QWidget* parent = nullptr);
    const QString& text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QFont m_font;
    Ink m_ink;
    double m_fillOpacity;
    QMargins m_padding;
};

// The hero's big number, its unit and the load badge on one baseline.
class Headline : public QWidget {
    Q_OBJECT
public:
    Headline(TrainingText::Primary primary, std::optional<QString> badge, QWidget* parent = nullptr);
    const TrainingText::Primary& primary() const { return m_primary; }
    const std::optional<QString>& badge() const { return m_badge; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TrainingText::Primary m_primary;
    std::optional<QString> m_badge;
    QFont m_valueFont;
    QFont m_unitFont;
    QFont m_badgeFont;
};

// Ten bars, the first `rpe` filled.
class EffortBars : public QWidget {
    Q_OBJECT
public:
    explicit EffortBars(qint64 rpe, QWidget* parent = nullptr);
    qint64 rpe() const { return m_rpe; }
    QSize sizeHint() const override { return {200, 8}; }
    QSize minimumSizeHint() const override { return {50, 8}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 m_rpe;
};

// One zone of the effort card: dot, label and range, bar, minutes, share.
class ZoneRowView : public QWidget {
    Q_OBJECT
public:
    explicit ZoneRowView(TrainingText::ZoneRow row, QWidget* parent = nullptr);
    const TrainingText::ZoneRow& row() const { return m_row; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TrainingText::ZoneRow m_row;
};

// One reading of the cost card: label, bar against the usual's tick, value, difference.
class CostRowView : public QWidget {
    Q_OBJECT
public:
    explicit CostRowView(WorkoutInsights::CostRow row, QWidget* parent = nullptr);
    const WorkoutInsights::CostRow& row() const { return m_row; }
    // The row's tone colour: secondary when flat, accent when good, else orange.
    static QColor toneColor(const QString& tone, const QPalette& palette);
    // Where the bar lies in a row `width` wide.
    static QRectF barRect(int width, int height);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WorkoutInsights::CostRow m_row;
};

} // namespace vitrel::TrainingWidgets
