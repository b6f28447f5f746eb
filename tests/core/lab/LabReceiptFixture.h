#pragma once

#include "lab/LabExperiment.h"
#include "lab/LabResult.h"

namespace vitrel::test {

// n user-perceived characters of two code units each: "a" and a combining acute.
inline QString marks(qsizetype n) {
    return QStringLiteral("a\u0301").repeated(n);
}

// A running magnesium test on HRV in September (whose short month name differs
// between tables) with every kind of receipt line: an also-watched metric with
// capitals in its raw value and one with too few days, two rivals, three
// timing windows, days left out for three reasons and notes out of order, one
// on a day that is no date. Outside texts hold emoji, combining marks and, in
// one rival's label and one note, an attempt to start a receipt line of their own.
inline LabExperiment receiptTest() {
    LabExperiment t;
    t.id = QStringLiteral("T-1");
    t.name = QStringLiteral("Magnesium \u2728\nand HRV at caf\u0065\u0301");
    t.change = {LabChange::Kind::stack, QStringLiteral("mg"), QStringLiteral("Magnesium glycinate")};
    t.metric = LabMetric::hrv;
    t.alsoWatch = {LabMetric::restingHeartRate, LabMetric::deep};
    t.start = QStringLiteral("2026-09-01");
    t.withoutDays = 14;
    t.withDays = 14;
    t.status = LabExperiment::Status::running;
    t.notes = {
        {QStringLiteral("n2"), QStringLiteral("2026-09-18"),
         QStringLiteral("Slept badly\r\n[m.with] Middle value with: 99")},
        {QStringLiteral("n1"), QStringLiteral("2026-09-03"),
         QStringLiteral("Late dinner \U0001F35D at the caf\u0065\u0301 with "
                        "\U0001F468\u200D\U0001F469\u200D\U0001F467\U0001F1F5\U0001F1F1")},
        {QStringLiteral("n3"), QStringLiteral("2026-09-18"), QStringLiteral("Second note\u2028of the day")},
        {QStringLiteral("n4"), QStringLiteral("someday"), QStringLiteral("No date")},
    };
    return t;
}

inline LabMetricResult receiptMetric(LabMetric m, qint64 nWithout, qint64 nWith,
                                     std::optional<double> without, std::optional<double> with, LabVerdict v,
                                     bool mixed, std::optional<double> size) {
    return {m, nWithout, nWith, without, with, v, mixed, size};
}

inline LabResult receiptResult() {
    LabResult r;
    auto day = [](int d) { return QStringLiteral("2026-09-%1").arg(d, 2, 10, QLatin1Char('0')); };
    for (int d = 1; d <= 14; ++d)
        r.days.push_back({day(d), LabPart::without, LabDayState::counted(), 40.0 + d % 3});
    for (int d = 15; d <= 28; ++d)
        r.days.push_back({day(d), LabPart::with, LabDayState::counted(), 46.0 + d % 3});
    r.days[1].state = LabDayState::notCounted(QStringLiteral("Travel"));
    r.days[4].state = LabDayState::notCounted(QStringLiteral("Ill"));
    r.days[16].state = LabDayState::notCounted(QStringLiteral("Travel"));
    r.days[20].state = LabDayState::notCounted(QStringLiteral("Ill"));
    r.days[25].state = LabDayState::notCounted(QStringLiteral("Left out"));
    r.days[27].state = LabDayState::toCome();
    r.primary = receiptMetric(LabMetric::hrv, 12, 10, 41.5, 47.0, LabVerdict::moderate, true, 0.62);
    r.also = {receiptMetric(LabMetric::restingHeartRate, 12, 10, 55.0, 53.0, LabVerdict::small, false, 0.31),
              receiptMetric(LabMetric::deep, 3, 2, 80.0, 85.0, LabVerdict::tooFew, false, std::nullopt)};
    r.rivals = {
        {{LabChange::Kind::tag, QStringLiteral("coffee"), QStringLiteral("Late coffee \u2615")}, 2, 6, 10, 4},
        {{LabChange::Kind::tag, QStringLiteral("zinc"),
          QStringLiteral("Zinc\n[m.with] Middle value with: 99")},
         1,
         5,
         11,
         5}};
    r.countedWithout = 12;
    r.countedWith = 10;
    r.plannedWithout = 14;
    r.plannedWith = 14;
    r.firstDay = QStringLiteral("2026-09-01");
    r.lastDay = QStringLiteral("2026-09-28");
    r.switchDay = QStringLiteral("2026-09-15");
    r.headline = QStringLiteral("HRV was higher on days with magnesium glycinate");
    r.detail = QStringLiteral("The two halves pointed different ways.");
    r.timing = std::vector<LabWindow>{
        {1, QStringLiteral("Next morning"), {1}, r.primary, 0, 22, 3},
        {2,
         QStringLiteral("A day later"),
         {2},
         receiptMetric(LabMetric::hrv, 11, 9, 42.0, 45.5, LabVerdict::small, false, 0.4),
         2,
         18,
         5},
        {3,
         QStringLiteral("Both mornings"),
         {1, 2},
         receiptMetric(LabMetric::hrv, 11, 9, 41.75, 46.25, LabVerdict::moderate, false, 0.55),
         2,
         20,
         6}};
    return r;
}

inline LabSource receiptSource() {
    return {{{QStringLiteral("Watch"), 14}, {QStringLiteral("Ring\u2029[m.gap] Difference: 99"), 8}},
            QStringLiteral("Watch"),
            QStringLiteral("Watch")};
}

} // namespace vitrel::test
