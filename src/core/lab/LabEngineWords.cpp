/*
 * Puts the result of a test into plain sentences. The words function picks a headline and a lead
 * from the verdict of the primary metric, and tail adds the cautions that apply to it. The
 * dataUsed text stands apart from the verdict and says how many counted days had a value and which
 * log the change was read from.
 */
#include "lab/LabEngine.h"

#include "lab/LabText.h"

namespace vitrel::LabEngine {

namespace {

QString days(qint64 n) {
    return QString::number(n) + (n == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
}

QString tail(const LabMetricResult& primary, const std::vector<LabRival>& rivals, const QString& lead) {
    QStringList parts{lead};
    if (primary.mixed)
        parts.append(QStringLiteral(
            "The gap was not steady: the first half and the second half pointed different ways."));
    if (!rivals.empty()) {
        // The rivals arrive strongest first, so only the one with the largest difference in share
        // is named, as in "Magnesium also differed: 3 days without, 8 with."
        const LabRival& r = rivals.front();
        parts.append(r.change.label + QStringLiteral(" also differed: ") + days(r.without) +
                     QStringLiteral(" without, ") + QString::number(r.with) + QStringLiteral(" with."));
    }
    // The shorter side sets how far the result can be relied on. With 25 and 9 values the sentence
    // appears, with 25 and 10 it does not.
    const qint64 n = std::min(primary.nWithout, primary.nWith);
    if (n >= 1 && n <= 9)
        parts.append(QStringLiteral("Only ") + QString::number(n) +
                     QStringLiteral(" days on the shorter side, so treat it as a rough look."));
    parts.append(QStringLiteral("This is a pattern in your own days, not proof."));
    return parts.join(QChar(u' '));
}

QString source(const LabChange& change) {
    const QString c = lowercasedFirst(change.label);
    switch (change.kind) {
    case LabChange::Kind::stack:
        return QStringLiteral("your Stack log (taken doses)");
    case LabChange::Kind::tag:
        return QStringLiteral("your wellness log (") + c + QStringLiteral(")");
    case LabChange::Kind::session:
        return QStringLiteral("your session log (") + c + QStringLiteral(")");
    case LabChange::Kind::workout:
        return QStringLiteral("your workout log (") + c + QStringLiteral(")");
    case LabChange::Kind::measure:
        return QStringLiteral("your daily numbers (") + c + QStringLiteral(")");
    }
    // Reached only by a value outside the listed kinds, since each case returns.
    return {};
}

} // namespace

Words words(const LabExperiment& test, const LabMetricResult& primary, const std::vector<LabRival>& rivals) {
    const QString bigM = label(test.metric);
    const QString m = lowercasedFirst(bigM);
    const QString c = lowercasedFirst(test.change.label);
    // This has to come before the switch: both medians are read right after it, whatever the
    // verdict is.
    if (!primary.medianWith || !primary.medianWithout)
        return {QStringLiteral("Not enough days with data yet."),
                QStringLiteral("There are no ") + m + QStringLiteral(" numbers on the counted days so far.")};
    const QString with = format(test.metric, *primary.medianWith);
    const QString without = format(test.metric, *primary.medianWithout);
    // With minus without, so a positive gap means the metric was higher on days with the change:
    // 52 against 48 gives 4 and "higher".
    const double gap = *primary.medianWith - *primary.medianWithout;
    // The three verdicts share their sentences; only small adds "a little" to the headline.
    switch (primary.verdict) {
    case LabVerdict::small:
    case LabVerdict::moderate:
    case LabVerdict::clear: {
        const QString headline =
            bigM + QStringLiteral(" was ") +
            (primary.verdict == LabVerdict::small ? QStringLiteral("a little ") : QString()) +
            (gap > 0 ? QStringLiteral("higher") : QStringLiteral("lower")) +
            QStringLiteral(" on days with ") + c + QStringLiteral(": ") + with + QStringLiteral(" vs ") +
            without + QStringLiteral(".");
        const QString lead = QStringLiteral("About ") + formatDifference(test.metric, gap) + QChar(u' ') +
                             (gap > 0 ? QStringLiteral("more") : QStringLiteral("less")) +
                             QStringLiteral(".");
        return {headline, tail(primary, rivals, lead)};
    }
    case LabVerdict::tooFew: {
        const qint64 n = std::min(primary.nWithout, primary.nWith);
        return {QStringLiteral("Not enough days with data yet."),
                days(n) + QStringLiteral(" on the shorter side. A result needs at least ") +
                    QString::number(minimumPerSide) +
                    QStringLiteral(" on each side, and about 10 gives a fairer picture.")};
    }
    // Leaves the switch for the shared ending below, which gives both medians but names no
    // direction.
    case LabVerdict::none:
        break;
    }
    return {
        QStringLiteral("No clear link: ") + m + QStringLiteral(" was about the same with ") + c +
            QStringLiteral(" and without it \u2014 ") + with + QStringLiteral(" vs ") + without +
            QStringLiteral("."),
        tail(primary, rivals, QStringLiteral("The two sets of days overlap too much to tell them apart."))};
}

// The first number counts values and the second counts days, so missing readings show: 12 and 9
// values over 25 counted days read "21 of 25". The part about the morning after is added only for
// metrics with a lag of one day.
QString dataUsed(const LabExperiment& test, const LabMetricResult& primary, qint64 countedDays) {
    return label(test.metric) + QStringLiteral(" from the numbers your iPhone sent") +
           (lagDays(test.metric) == 1 ? QStringLiteral(", read the morning after each day") : QString()) +
           QStringLiteral(": ") + QString::number(primary.nWithout + primary.nWith) + QStringLiteral(" of ") +
           QString::number(countedDays) +
           QStringLiteral(" counted days had a value. The change comes from ") + source(test.change) +
           QStringLiteral(
               ". Travel, illness and alcohol days are left out. Every number is worked out on this "
               "computer; no AI model is used.");
}

} // namespace vitrel::LabEngine
