/*
 * Turns the records of a Lab result into JSON objects and back, together with the stored names of
 * their enums. LabResult::toJson calls toJson on each nested record, and fromJson takes the same
 * path back with the same keys, so a key or name changed on one side only breaks reading. Apart
 * from LabDayState, which first has to find its key, each fromJson fills a fresh record through a
 * jsonrecord::Reader and hands it over through jsonrecord::finish. The enum names sit in small
 * tables that both directions look up by position.
 */
#include "lab/LabResult.h"

#include "common/JsonRecord.h"

#include <QJsonArray>

namespace vitrel {

namespace {

// The order must match LabPart: rawValue uses the enum value as the index, and labPart casts the
// index back. The texts themselves are stored, so renaming one makes older files unreadable.
constexpr const char* partNames[] = {"without", "gap", "with"};
constexpr const char* verdictNames[] = {"tooFew", "none", "small", "moderate", "clear"};
// Same order as LabDayState::Case. These names are used as JSON keys, not as values.
constexpr const char* stateNames[] = {"counted", "notCounted", "toCome", "gap"};

// Finds the position of an exact, case-sensitive match, with N taken from the array itself. In
// verdictNames, "small" gives 2, which casts to LabVerdict::small, while "Small" gives nothing.
template <size_t N> std::optional<size_t> indexOf(const char* const (&names)[N], QStringView raw) {
    for (size_t i = 0; i < N; ++i)
        if (raw == QLatin1String(names[i])) return i;
    return std::nullopt;
}

template <typename T> QJsonArray array(const std::vector<T>& items) {
    QJsonArray a;
    for (const T& t : items)
        a.append(t.toJson());
    return a;
}

// An absent value leaves its key out altogether instead of writing null or 0, so "no median" stays
// distinct from a median of 0.
void insertOptional(QJsonObject& o, const char* key, const std::optional<double>& v) {
    if (v) o.insert(QLatin1String(key), *v);
}

Result<LabMetric> metricValue(const QJsonValue& v) {
    return jsonrecord::enumValue<LabMetric>(v, [](const QString& s) { return labMetric(s); });
}

} // namespace

// There is no bounds check, so p must be one of the named enumerators.
QString rawValue(LabPart p) {
    return QString::fromLatin1(partNames[size_t(p)]);
}

std::optional<LabPart> labPart(QStringView raw) {
    if (const auto i = indexOf(partNames, raw)) return LabPart(*i);
    return std::nullopt;
}

QString rawValue(LabVerdict v) {
    return QString::fromLatin1(verdictNames[size_t(v)]);
}

std::optional<LabVerdict> labVerdict(QStringView raw) {
    if (const auto i = indexOf(verdictNames, raw)) return LabVerdict(*i);
    return std::nullopt;
}

// The reason is written for notCounted only. A reason set on any other state is lost here, and the
// state read back would then no longer compare equal to the one written.
QJsonObject LabDayState::toJson() const {
    QJsonObject payload;
    if (state == Case::notCounted) payload.insert(QStringLiteral("_0"), reason);
    return {{QString::fromLatin1(stateNames[size_t(state)]), payload}};
}

// Looks for the state among the object's keys first, then reads the payload under that key.
Result<LabDayState> LabDayState::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return Result<LabDayState>::failure(QStringLiteral("expected an object"));
    const QJsonObject o = value.toObject();
    std::optional<size_t> found;
    int keys = 0;
    for (auto it = o.begin(); it != o.end(); ++it) {
        // Keys that are not state names are passed over, so {"gap":{},"x":1} still reads as gap.
        // Only the known ones are counted.
        if (const auto i = indexOf(stateNames, it.key())) {
            found = i;
            ++keys;
        }
    }
    // Both {} (0 keys) and {"counted":{},"gap":{}} (2 keys) fail here. Past this check `found`
    // holds a value, which the lookup below relies on.
    if (keys != 1)
        return Result<LabDayState>::failure(QStringLiteral("Invalid number of keys found, expected one."));
    const QString name = QString::fromLatin1(stateNames[*found]);
    const QJsonValue payload = o.value(name);
    // The payload must be an object even for states that carry nothing, so {"gap":null} fails.
    if (!payload.isObject())
        return Result<LabDayState>::failure(name + QStringLiteral(": expected an object"));
    LabDayState s{Case(*found), {}};
    // For the other three states the content of the payload is ignored and the reason stays empty.
    if (s.state == Case::notCounted) {
        jsonrecord::Reader r(payload);
        s.reason = r.text("_0");
        return jsonrecord::finish(r, s);
    }
    return s;
}

QJsonObject LabDay::toJson() const {
    QJsonObject o{{QStringLiteral("date"), date},
                  {QStringLiteral("part"), rawValue(part)},
                  {QStringLiteral("state"), state.toJson()}};
    insertOptional(o, "value", value);
    return o;
}

// The reads return plain values, so a bad field can only come out through finish. Returning d
// directly would lose the failure.
Result<LabDay> LabDay::fromJson(const QJsonValue& value) {
    jsonrecord::Reader r(value);
    LabDay d;
    d.date = r.text("date");
    d.part = r.record<LabPart>("part", [](const QJsonValue& v) {
        return jsonrecord::enumValue<LabPart>(v, [](const QString& s) { return labPart(s); });
    });
    d.state = r.record<LabDayState>("state", LabDayState::fromJson);
    d.value = r.optionalNumber("value");
    return jsonrecord::finish(r, d);
}

// With medians 48 without and 52 with this gives 4; a negative result means the with side is
// lower. One missing median gives nothing, not 0, since 0 means equal medians.
std::optional<double> LabMetricResult::difference() const {
    if (!medianWith || !medianWithout) return std::nullopt;
    return *medianWith - *medianWithout;
}

// The mixed flag shows only for small and moderate. The other verdicts read the same whether it is
// set or not.
QString LabMetricResult::strength() const {
    switch (verdict) {
    case LabVerdict::tooFew:
        return QStringLiteral("Not enough days");
    case LabVerdict::none:
        return QStringLiteral("No clear link");
    case LabVerdict::small:
        return mixed ? QStringLiteral("Small \u00B7 mixed") : QStringLiteral("Small");
    case LabVerdict::moderate:
        return mixed ? QStringLiteral("Moderate \u00B7 mixed") : QStringLiteral("Moderate");
    case LabVerdict::clear:
        return QStringLiteral("Clear");
    }
    // Reached only when verdict holds a value outside the enum. Without a default case, a compiler
    // can warn when a new verdict is not handled above.
    return {};
}

// Only the measured fields are stored. The difference and the strength wording are worked out
// again from them, so changing the wording needs no change to stored files.
QJsonObject LabMetricResult::toJson() const {
    QJsonObject o{{QStringLiteral("metric"), rawValue(metric)},
                  {QStringLiteral("nWithout"), nWithout},
                  {QStringLiteral("nWith"), nWith},
                  {QStringLiteral("verdict"), rawValue(verdict)},
                  {QStringLiteral("mixed"), mixed}};
    insertOptional(o, "medianWithout", medianWithout);
    insertOptional(o, "medianWith", medianWith);
    insertOptional(o, "size", size);
    return o;
}

Result<LabMetricResult> LabMetricResult::fromJson(const QJsonValue& value) {
    jsonrecord::Reader r(value);
    LabMetricResult m;
    m.metric = r.record<LabMetric>("metric", metricValue);
    m.nWithout = r.integer("nWithout");
    m.nWith = r.integer("nWith");
    m.medianWithout = r.optionalNumber("medianWithout");
    m.medianWith = r.optionalNumber("medianWith");
    m.verdict = r.record<LabVerdict>("verdict", [](const QJsonValue& v) {
        return jsonrecord::enumValue<LabVerdict>(v, [](const QString& s) { return labVerdict(s); });
    });
    m.mixed = r.boolean("mixed");
    m.size = r.optionalNumber("size");
    return jsonrecord::finish(r, m);
}

// What shorterIfLeftOut and canLeaveOut say is not stored but follows from the two remain counts.
// With 7 and 4 remaining the shorter side is 4, below the minimum of 5, so the rival cannot be
// left out.
QJsonObject LabRival::toJson() const {
    return {{QStringLiteral("change"), change.toJson()},
            {QStringLiteral("without"), without},
            {QStringLiteral("with"), with},
            {QStringLiteral("remainWithout"), remainWithout},
            {QStringLiteral("remainWith"), remainWith}};
}

Result<LabRival> LabRival::fromJson(const QJsonValue& value) {
    jsonrecord::Reader r(value);
    LabRival x;
    x.change = r.record<LabChange>("change", LabChange::fromJson);
    x.without = r.integer("without");
    x.with = r.integer("with");
    x.remainWithout = r.integer("remainWithout");
    x.remainWith = r.integer("remainWith");
    return jsonrecord::finish(r, x);
}

QJsonObject LabOtherLine::toJson() const {
    return {{QStringLiteral("label"), label},
            {QStringLiteral("without"), without},
            {QStringLiteral("with"), with}};
}

Result<LabOtherLine> LabOtherLine::fromJson(const QJsonValue& value) {
    jsonrecord::Reader r(value);
    LabOtherLine l;
    l.label = r.text("label");
    l.without = r.integer("without");
    l.with = r.integer("with");
    return jsonrecord::finish(r, l);
}

QJsonObject LabWindow::toJson() const {
    // Built by hand because array() calls toJson on its items, which a plain qint64 does not have.
    QJsonArray offs;
    for (qint64 o : offsets)
        offs.append(o);
    return {{QStringLiteral("index"), index},     {QStringLiteral("title"), title},
            {QStringLiteral("offsets"), offs},    {QStringLiteral("result"), result.toJson()},
            {QStringLiteral("missing"), missing}, {QStringLiteral("sharedWithFirst"), sharedWithFirst},
            {QStringLiteral("between"), between}};
}

Result<LabWindow> LabWindow::fromJson(const QJsonValue& value) {
    jsonrecord::Reader r(value);
    LabWindow w;
    w.index = r.integer("index");
    w.title = r.text("title");
    w.offsets = r.list<qint64>("offsets", jsonrecord::integer);
    w.result = r.record<LabMetricResult>("result", LabMetricResult::fromJson);
    w.missing = r.integer("missing");
    w.sharedWithFirst = r.integer("sharedWithFirst");
    w.between = r.integer("between");
    return jsonrecord::finish(r, w);
}

QJsonObject LabResult::toJson() const {
    // QJsonObject keeps its keys sorted, so the order of the entries here does not affect the
    // written file. The lists do keep their order, which carries meaning for the days and the
    // further metrics.
    QJsonObject o{
        {QStringLiteral("days"), array(days)},        {QStringLiteral("primary"), primary.toJson()},
        {QStringLiteral("also"), array(also)},        {QStringLiteral("rivals"), array(rivals)},
        {QStringLiteral("other"), array(other)},      {QStringLiteral("countedWithout"), countedWithout},
        {QStringLiteral("countedWith"), countedWith}, {QStringLiteral("plannedWithout"), plannedWithout},
        {QStringLiteral("plannedWith"), plannedWith}, {QStringLiteral("firstDay"), firstDay},
        {QStringLiteral("lastDay"), lastDay},         {QStringLiteral("isComplete"), isComplete},
        {QStringLiteral("headline"), headline},       {QStringLiteral("detail"), detail},
        {QStringLiteral("dataUsed"), dataUsed}};
    if (switchDay) o.insert(QStringLiteral("switchDay"), *switchDay);
    // An empty but present list is written as [], while an absent one writes no key at all.
    if (timing) o.insert(QStringLiteral("timing"), array(*timing));
    return o;
}

Result<LabResult> LabResult::fromJson(const QJsonValue& value) {
    jsonrecord::Reader r(value);
    LabResult x;
    x.days = r.list<LabDay>("days", LabDay::fromJson);
    x.primary = r.record<LabMetricResult>("primary", LabMetricResult::fromJson);
    x.also = r.list<LabMetricResult>("also", LabMetricResult::fromJson);
    x.rivals = r.list<LabRival>("rivals", LabRival::fromJson);
    x.other = r.list<LabOtherLine>("other", LabOtherLine::fromJson);
    x.countedWithout = r.integer("countedWithout");
    x.countedWith = r.integer("countedWith");
    x.plannedWithout = r.integer("plannedWithout");
    x.plannedWith = r.integer("plannedWith");
    x.firstDay = r.text("firstDay");
    x.lastDay = r.text("lastDay");
    x.isComplete = r.boolean("isComplete");
    x.switchDay = r.optionalText("switchDay");
    x.headline = r.text("headline");
    x.detail = r.text("detail");
    x.dataUsed = r.text("dataUsed");
    // The key is checked first so that a result without timing keeps the optional empty. Assigning
    // the list unconditionally would always set it, and "no timing" would turn into "timing with
    // no windows".
    if (!r.present("timing").isUndefined()) x.timing = r.list<LabWindow>("timing", LabWindow::fromJson);
    return jsonrecord::finish(r, x);
}

} // namespace vitrel
