/*
 * Pastes JSON text together by hand instead of building it from QJsonObject, which would sort
 * members, drop repeated ones and lose how a number was spelled. Small helpers draw odd texts and
 * numbers, recordBody puts them into one record, and sampleLibrary spreads such records over the
 * days and wraps them in each store's outer array or object. All variation comes from the caller's
 * generator, so adding, removing or moving a draw changes what is drawn after it.
 */
#include "SampleLibrary.h"

#include <QStringList>

namespace vitrel::test {

namespace {

// Texts with escapes, non-ASCII and control characters, in the forms the
// phone or a hand may write them.
QString oddText(QRandomGenerator& random) {
    // Each piece lands between the quotes of a JSON string, so it must be valid there by itself: a
    // quote needs its backslash, while a DEL may stand raw.
    static const QStringList pieces{QStringLiteral("plain"), QStringLiteral("é"), QStringLiteral("\\\""),
                                    QStringLiteral("\\u0001"), QStringLiteral("\\n\\t"),
                                    QStringLiteral("\\/"), QStringLiteral("\\u00e9"), QStringLiteral("中"),
                                    QString::fromUtf8("\xf0\x9f\x98\x80"), QStringLiteral("\\ud83d\\ude00"),
                                    QStringLiteral("\\\\"), QStringLiteral("\x7f")};
    QString s;
    const int n = int(random.bounded(4));
    for (int i = 0; i < n; ++i)
        s += pieces.at(random.bounded(pieces.size()));
    return s;
}

QString oddNumber(QRandomGenerator& random) {
    // Some spellings strain a parser's number types: 9007199254740993 is 2^53 + 1, which a double
    // cannot hold exactly, and 1e19 is beyond a signed 64-bit integer.
    static const QStringList numbers{QStringLiteral("1"),    QStringLiteral("1.0"),   QStringLiteral("-0"),
                                     QStringLiteral("1e18"), QStringLiteral("1e19"),  QStringLiteral("0.1"),
                                     QStringLiteral("1e-7"), QStringLiteral("-2.5"),  QStringLiteral("12.5e1"),
                                     QStringLiteral("9007199254740993"), QStringLiteral("18446744073709551615"),
                                     QStringLiteral("true"), QStringLiteral("null"), QStringLiteral("0")};
    return numbers.at(random.bounded(numbers.size()));
}

// One record's members, unsorted, now and then a member twice.
QString recordBody(QRandomGenerator& random, const QString& first) {
    // `first` goes in as it is, so it must be one or more whole members without a comma at the
    // end.
    QString body = QStringLiteral("{") + first;
    body += QStringLiteral(",\"z\":") + oddNumber(random);
    body += QStringLiteral(", \"note\" : \"") + oddText(random) + u'"';
    if (random.bounded(5) == 0) body += QStringLiteral(",\"note\":\"again\"");
    body += QStringLiteral(",\"a\":[") + oddNumber(random) + QStringLiteral(",{\"y\":1,\"b\":2}]");
    return body + u'}';
}

} // namespace

PhoneLibrary sampleLibrary(QRandomGenerator& random, int days, const QDate& last) {
    QStringList summaries, hrv, events, intakes, nights, recovery, sentinel, workouts;
    for (int i = 0; i < days; ++i) {
        // The last turn lands on `last` itself: with 3 days up to 2024-05-10, i = 0 gives
        // 2024-05-08 and i = 2 gives 2024-05-10.
        const QString day = last.addDays(i - days + 1).toString(Qt::ISODate);
        if (random.bounded(20) == 0) continue; // records that disappear
        const QString dated = QStringLiteral("\"date\":\"") + day + u'"';
        summaries << recordBody(random, dated);
        hrv << recordBody(random, dated);
        nights << u'"' + day + QStringLiteral("\":") + recordBody(random, QStringLiteral("\"m\":1"));
        recovery << u'"' + day + QStringLiteral("\":") + oddNumber(random);
        sentinel << u'"' + day + QStringLiteral("T08\":") + recordBody(random, QStringLiteral("\"s\":2"));
        // Ids repeat now and then, within a send and across sends.
        const QString id = QStringLiteral("e") + QString::number(random.bounded(3 * days));
        // Ids come from three times as many values as there are days, e0 to e29 for 10 days. An
        // intake made in the same turn shares the id.
        events << recordBody(random, QStringLiteral("\"id\":\"") + id + QStringLiteral("\",\"timestamp\":\"") +
                                         day + QStringLiteral("T07:00:00Z\""));
        if (i % 3 == 0)
            intakes << recordBody(random, QStringLiteral("\"id\":\"") + id + QStringLiteral("\",\"date\":\"") +
                                              day + u'"');
        // Keys come from only `days` values, so the object can hold one key twice.
        if (i % 2 == 0)
            workouts << u'"' + QStringLiteral("w") + QString::number(random.bounded(days)) +
                            QStringLiteral("\":") + recordBody(random, dated);
    }
    // One event has no timestamp, the other no id; both are there even when every day was skipped.
    events << QStringLiteral("{\"id\":\"undated\"}") << QStringLiteral("{\"timestamp\":\"2020-01-01\"}");
    // An empty list still gives valid JSON here, [] or, below, {}.
    const auto list = [](const QStringList& l) { return u'[' + l.join(u',') + u']'; };
    const auto object = [](const QStringList& l) { return u'{' + l.join(u',') + u'}'; };
    return {
        {QStringLiteral("@health/summaries_v8"), list(summaries)},
        {QStringLiteral("@hrv/nights_v1"),
         QStringLiteral("{\"version\":2, \"nights\":") + list(hrv) + QStringLiteral(",\"a\":\"é\"}")},
        {QStringLiteral("@events/log_v1"), list(events)},
        {QStringLiteral("@supplements/intakes_v1"), list(intakes)},
        {QStringLiteral("@nights/derived_v1"),
         QStringLiteral("{\"zz\":[1.0,\"\\u0000\"],\"nights\":") + object(nights) + u'}'},
        {QStringLiteral("@recovery/scores_v1"), object(recovery)},
        {QStringLiteral("@sentinel/results_v1"), object(sentinel)},
        {QStringLiteral("@workouts/derived_v1"), QStringLiteral("{\"summaries\":") + object(workouts) + u'}'},
        {QStringLiteral("@settings/other"), QStringLiteral("\"kept as sent\"")},
    };
}

} // namespace vitrel::test
