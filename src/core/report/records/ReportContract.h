#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

// The fixed words of the report document: its identifiers, the value lists of
// its fields, the fact token, its JSON Schema and a checker for that schema.
namespace vitrel::ReportContract {

inline const QString schemaID = QStringLiteral("app.vitrel.report.v1");
inline const QString version = QStringLiteral("1.1");
inline const QString rulesVersion = QStringLiteral("report-rules-2026-10");
inline const QString promptVersion = QStringLiteral("report-compose-1");

// The "type" names of the fifteen block kinds, in the order of ReportBlock's cases.
inline const QStringList blockTypes{
    QStringLiteral("headline"),           QStringLiteral("metric_tiles"),  QStringLiteral("chart"),
    QStringLiteral("comparison"),         QStringLiteral("takeaway"),      QStringLiteral("checklist"),
    QStringLiteral("follow_up_question"), QStringLiteral("disclosure"),    QStringLiteral("cover"),
    QStringLiteral("then_vs_now"),        QStringLiteral("week_timeline"), QStringLiteral("small_table"),
    QStringLiteral("record_badge"),       QStringLiteral("progress_ring"), QStringLiteral("one_picture")};

inline const QStringList sceneKeys{
    QStringLiteral("sleep"),    QStringLiteral("walk"),   QStringLiteral("training"),
    QStringLiteral("caffeine"), QStringLiteral("stack"),  QStringLiteral("hrv"),
    QStringLiteral("month"),    QStringLiteral("record"), QStringLiteral("fitness"),
    QStringLiteral("strength"), QStringLiteral("plate")};
inline const QStringList eventKinds{QStringLiteral("workout"),   QStringLiteral("session"),
                                    QStringLiteral("caffeine"),  QStringLiteral("alcohol"),
                                    QStringLiteral("late_meal"), QStringLiteral("travel"),
                                    QStringLiteral("note")};
inline const QStringList styles{QStringLiteral("editorial"), QStringLiteral("poster"),
                                QStringLiteral("dashboard")};
inline const QStringList moods{QStringLiteral("calm"), QStringLiteral("bright"), QStringLiteral("focused")};
inline const QStringList chartKinds{QStringLiteral("trend_line"),       QStringLiteral("bars"),
                                    QStringLiteral("range_band"),       QStringLiteral("scatter"),
                                    QStringLiteral("calendar_heatmap"), QStringLiteral("timing_strip")};
inline const QStringList chartRanges{QStringLiteral("full"), QStringLiteral("current"),
                                     QStringLiteral("previous")};
inline const QStringList tones{QStringLiteral("neutral"), QStringLiteral("positive"),
                               QStringLiteral("attention")};
inline const QStringList confidences{QStringLiteral("descriptive"), QStringLiteral("suggestive"),
                                     QStringLiteral("uncertain")};
inline const QStringList priorities{QStringLiteral("primary"), QStringLiteral("optional")};
inline const QStringList answerKinds{QStringLiteral("yes_no"), QStringLiteral("single_choice"),
                                     QStringLiteral("short_text")};

// The chart kinds the report pages can draw: every kind but "timing_strip".
const QSet<QString>& renderedChartKinds();

// A number in a report text is written only as a fact id between double braces,
// blanks allowed inside them; capture 1 is the fact id.
inline const QString tokenPattern = QStringLiteral(R"(\{\{\s*([a-z][a-z0-9_.]*)\s*\}\})");
// The token pattern compiled once per thread.
const QRegularExpression& tokenRegex();

// The report document's JSON Schema (draft 2020-12). The form with limits
// carries text lengths, list counts and the "$schema", "$id" and "title"
// keywords; the strict form (`strict` true) leaves exactly those out, for
// providers whose structured output refuses them.
QJsonObject jsonSchema(bool strict);
// The schema as text: keys sorted, "/" unescaped, compact unless `pretty`;
// "{}" when it cannot be written.
QString jsonSchemaText(bool strict, bool pretty);

// Checks a parsed JSON value against a schema of the subset the report schema
// uses; one message per fault, each starting with the path of the value (from
// `path`, usually "$"). Empty when the value conforms.
QStringList schemaErrors(const QJsonValue& value, const QJsonObject& schema,
                         const QString& path = QStringLiteral("$"));

} // namespace vitrel::ReportContract
