/*
 * Supplies sample report pages, a shell look and a small JSON parser for tests that write and read
 * reports. everyBlockDraft builds one long page and everyBlockHalves cuts it in two, so a block
 * added to the first reaches the halves as well. The fact and series ids are bare texts with no
 * registry beside them, so a check that looks ids up needs its own.
 */
#pragma once

#include "support/Printers.h"

#include "report/records/ReportDraft.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <array>
#include <ostream>

// Failed comparisons of texts print the text, not its UTF-16 units.

namespace vitrel::test {

using B = ReportBlock;

// A page holding every kind of block once, each with its optional fields set,
// and texts that need care when written (a slash, a quotation mark, non-ASCII).
// It keeps within every limit of the report schema.
inline ReportDraft everyBlockDraft() {
    // Members are given by position, so the texts after the blocks must stay in the order
    // ReportDraft declares them. The placeholders appear both as {{sleep_mean}} and, with inner
    // spaces, as {{ sleep_delta }}, so that both spellings pass through writing and reading.
    return ReportDraft{
        QStringLiteral("app.vitrel.report.v1"),
        {
            B::Headline{QStringLiteral("Sleep rose to {{sleep_mean}} this week"), QStringLiteral("positive")},
            B::MetricTiles{
                {B::Tile{QStringLiteral("Sleep"), QStringLiteral("sleep_mean"),
                         QStringLiteral("sleep_delta")},
                 B::Tile{QStringLiteral("HRV / night"), QStringLiteral("hrv_mean"), std::nullopt}}},
            B::Chart{
                QStringLiteral("trend_line"),
                {QStringLiteral("sleep_daily"), QStringLiteral("hrv_daily")},
                QStringLiteral("current"),
                B::Annotation{QStringLiteral("Longest night {{sleep_max}}"), QStringLiteral("sleep_max")}},
            B::Comparison{QStringLiteral("This week vs last"), QStringLiteral("sleep_mean"),
                          QStringLiteral("sleep_prev"), QStringLiteral("sleep_delta")},
            B::Takeaway{QStringLiteral("Nights were longer by {{ sleep_delta }}, a \"steady\" gain."),
                        {QStringLiteral("sleep_delta"), QStringLiteral("sleep_mean")},
                        QStringLiteral("suggestive")},
            B::Checklist{{B::Item{QStringLiteral("wind_down"), QStringLiteral("Start winding down earlier"),
                                  QStringLiteral("primary")},
                          B::Item{QStringLiteral("daylight"), QStringLiteral("Get morning daylight"),
                                  QStringLiteral("optional")}}},
            B::FollowUp{QStringLiteral("Did the late café visits matter?"), QStringLiteral("single_choice"),
                        QStringList{QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Not sure")}},
            B::Disclosure{QStringLiteral("How this was worked out"),
                          {QStringLiteral("sleep_mean"), QStringLiteral("sleep_prev")}},
            B::Cover{QStringLiteral("A calmer week"), QStringLiteral("sleep"), QStringLiteral("sleep_mean"),
                     QStringLiteral("neutral")},
            B::ThenVsNow{QStringLiteral("Bedtimes then and now"), {QStringLiteral("bedtime_daily")}},
            B::WeekTimeline{QStringLiteral("Your week"),
                            QStringLiteral("sleep_daily"),
                            {QStringLiteral("workout"), QStringLiteral("caffeine")}},
            B::SmallTable{{QStringLiteral("Now"), QStringLiteral("Before")},
                          {B::TableRow{QStringLiteral("Sleep"),
                                       {QStringLiteral("sleep_mean"), QStringLiteral("sleep_prev")}},
                           B::TableRow{QStringLiteral("HRV"),
                                       {QStringLiteral("hrv_mean"), QStringLiteral("hrv_prev")}}}},
            B::RecordBadge{QStringLiteral("Longest night this year"), QStringLiteral("sleep_max"),
                           QStringLiteral("sleep_max_prev")},
            B::ProgressRing{QStringLiteral("Nights on goal"), QStringLiteral("goal_nights"),
                            QStringLiteral("goal_target")},
            B::OnePicture{QStringLiteral("sleep_daily")},
        },
        QStringLiteral("editorial"),
        QStringLiteral("calm"),
        QStringLiteral("progress"),
        std::nullopt,
    };
}

// The same blocks as two pages of at most 14 blocks, as the schema allows.
inline std::array<ReportDraft, 2> everyBlockHalves() {
    ReportDraft first = everyBlockDraft();
    // Copied before the first half is cut, so the second still has all the blocks, and both halves
    // share the schema id and the texts that follow the blocks.
    ReportDraft second = first;
    // The fifteen blocks split into eight, from the headline to the disclosure, and seven, from
    // the cover to the single picture.
    first.blocks = first.blocks.mid(0, 8);
    // Takes everything from index 8 on, so blocks appended to the page land in the second half,
    // which stays within 14 up to a total of 22.
    second.blocks = second.blocks.mid(8);
    return {first, second};
}

inline ReportShell::Look someLook() {
    // The four texts are matched to the members of Look by position, so a swapped pair would still
    // compile.
    return {QStringLiteral("number"), QStringLiteral("trend_line"), QStringLiteral("progress"),
            QStringLiteral("sleep")};
}

inline QJsonObject parseObject(const QByteArray& json) {
    // Bytes that do not parse, or whose top is no object, give an empty object and no error, so a
    // test should expect specific members rather than rely on the parse to fail.
    return QJsonDocument::fromJson(json).object();
}


} // namespace vitrel::test
