#pragma once

#include "app/pages/reports/ReportMood.h"

#include <QSizeF>
#include <QString>
#include <QWidget>

class QPainter;

namespace vitrel {

// The small picture beside a report's cover text: a night sky, a road, a cup,
// a trophy… chosen by the scene key, varied week to week, in the page's mood.
// Drawn in a 200 × 140 design space fitted whole and centred in `size`.
void paintReportScene(QPainter& painter, const QSizeF& size, const QString& scene, int variant,
                      const ReportMood& mood);

// The picture as a widget that fills whatever its parent gives it. Decoration
// only: it takes no focus and has no accessible name.
class ReportSceneView : public QWidget {
    Q_OBJECT
public:
    ReportSceneView(QString scene, int variant, ReportMood mood, QWidget* parent = nullptr);

    const QString& scene() const { return m_scene; }
    int variant() const { return m_variant; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_scene;
    int m_variant;
    ReportMood m_mood;
};

} // namespace vitrel
