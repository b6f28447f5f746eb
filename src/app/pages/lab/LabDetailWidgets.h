#pragma once

#include "app/model/LabDetailText.h"
#include "lab/LabResult.h"

#include <QColor>
#include <QFont>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QToolButton;

// The drawn pieces of a Lab test's page.
namespace vitrel::lab {

// A word on a tinted rounded tag: the verdict pill, the repeat label.
class Tag : public QWidget {
public:
    Tag(QString text, QFont font, QColor color, double fillOpacity, int padX, int padY, double radius,
        QWidget* parent = nullptr);
    const QString& text() const { return m_text; }
    const QColor& color() const { return m_color; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QFont m_font;
    QColor m_color;
    double m_fillOpacity;
    int m_padX;
    int m_padY;
    double m_radius;
};

// The two middle values of one comparison on a track from low to high.
class ScaleTrack : public QWidget {
public:
    ScaleTrack(std::optional<double> without, std::optional<double> with, double low, double high,
               QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<double> m_without;
    std::optional<double> m_with;
    double m_low;
    double m_high;
};

// Every day of a plan as a tile, 15 to a row, in plan order. A click (or
// Space on the focused tile, moved with the arrow keys) picks the day.
class DayGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 15;
    static constexpr int kGap = 5;
    static constexpr int kTileHeight = 42;
    // Room around the tiles for the focus ring of a tile at the grid's edge:
    // 2 px of ring 1 px clear of the tile, and its soft edge.
    static constexpr int kRingRoom = 4;
    DayGrid(std::vector<LabDay> days, std::optional<QString> selected, QWidget* parent = nullptr);
    const std::vector<LabDay>& days() const { return m_days; }
    // The tile under a point, if any.
    std::optional<qsizetype> tileAt(const QPoint& point) const;
    QRectF tileRect(qsizetype index) const;
    // "7 Mar: With part. Counted."
    static QString tip(const LabDay& day);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void picked(const QString& day);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    double columnWidth(int width) const;
    std::vector<LabDay> m_days;
    std::optional<QString> m_selected;
    std::optional<qsizetype> m_hover;
    qsizetype m_focus = 0;
};

// A try's days as small squares, 14 to a row.
class MiniStrip : public QWidget {
public:
    explicit MiniStrip(std::vector<LabDay> days, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::vector<LabDay> m_days;
};

// A titled group that opens and closes its content below the title.
class Disclosure : public QWidget {
    Q_OBJECT
public:
    Disclosure(const QString& title, QWidget* content, QWidget* parent = nullptr);
    bool isOpen() const { return m_open; }
    QToolButton* toggle() const { return m_toggle; }

private:
    QToolButton* m_toggle;
    QWidget* m_content;
    bool m_open = false;
};

// The colours of the page, resolved against a palette.
QColor verdictColor(LabDetailText::VerdictTone tone, const QPalette& palette);
QColor tileFill(LabDetailText::TileLook look, const QPalette& palette);
QColor tileBorder(LabDetailText::TileLook look, const QPalette& palette);
QColor miniColor(const LabDay& day, const QPalette& palette);
// The light peach of a day that did not count.
QColor notCounted();
QColor systemBlue();

} // namespace vitrel::lab
