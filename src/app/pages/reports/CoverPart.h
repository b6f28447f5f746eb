#pragma once

#include "app/kit/ink/InkOnFill.h"
#include "app/kit/widgets/ItemListLayout.h"
#include "app/model/ReportPageModel.h"
#include "app/pages/reports/ReportMood.h"
#include "report/records/HydratedBlock.h"

#include <QColor>
#include <QPointF>
#include <QWidget>

class QVBoxLayout;

namespace vitrel {

// The cover's two columns: the text, and the scene in a column of
// `sceneWidth` beside it; under `stackBelow` the scene (180 high) sits above
// the text. Exactly two widgets, text first; any other count is neither
// measured nor placed.
class CoverLayout : public kit::ItemListLayout {
    Q_OBJECT
public:
    static constexpr int kStackedSceneHeight = 180;
    static constexpr int kIdealWidth = 900;

    CoverLayout(int sceneWidth, int stackBelow, QWidget* parent = nullptr);

    bool stacked(int width) const { return width < m_stackBelow; }
    // The size for a width (the ideal width when none is known).
    QSize sizeFor(int width) const;

    QSize sizeHint() const override { return sizeFor(kIdealWidth); }
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return sizeFor(width).height(); }
    void setGeometry(const QRect& rect) override;

private:
    int m_sceneWidth;
    int m_stackBelow;
};

// The colour of the hero number: green for a good change, orange for a bad
// one, the mood's accent for no change or a plain number.
QColor coverTint(const ReportFact& hero, const ReportMood& mood, const QPalette& palette);

// The opening panel of a report: kicker, cover sentence, the hero number in
// one of three styles, and the drawn scene, on the mood's surface. A Tab stop
// that a reader hears whole.
class CoverPart : public QWidget, public kit::InkOnFill::Holder {
    Q_OBJECT
public:
    static constexpr double kRadius = 24;

    CoverPart(const HydratedBlock::Cover& cover, const ReportMood& mood,
              const ReportPageModel::CoverContext& context, QWidget* parent = nullptr);

    // The mood's surface: the words on the cover read on it.
    QColor groundAt(const QPointF& at) const override;

    CoverLayout* coverLayout() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* textColumn(const HydratedBlock::Cover& cover, const ReportPageModel::CoverContext& context);
    void addHero(QVBoxLayout* column, const ReportFact& hero, const ReportPageModel::CoverContext& context);

    ReportMood m_mood;
    CoverLayout* m_layout;
};

} // namespace vitrel
