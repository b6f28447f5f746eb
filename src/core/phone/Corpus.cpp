/*
 * Reads and writes a corpus of daily health values as JSON, and finds the latest day with
 * movement. AdvisorCorpus::fromJson() and CorpusFile::load() both read their days through
 * strictDays(), which stops at the first day that fails. Inside a day only a missing or non-text
 * date is a failure; other unreadable members are left unset, or get a default within a workout.
 * Writing exists twice: toJson() builds Qt JSON values, while compactJson() writes the bytes
 * directly through CompactWriter. A member added to one must be added to the other, at its place
 * in key order.
 */
#include "phone/Corpus.h"

#include "phone/DayFields.h"

#include "common/Dates.h"
#include "common/Json.h"
#include "common/Numbers.h"

#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace vitrel {

std::optional<qint64> lenientInt(const QJsonValue& v) {
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (auto exact = json::strictInteger(v))
            return exact; // whole numbers keep every digit, also beyond 2^53
        // Numbers that strictInteger() refuses, such as fractions, are rounded; the result can
        // still be empty.
        return roundedInt(d);
    }
    if (v.isString()) {
        if (auto d = parseDouble(v.toString())) return roundedInt(*d);
    }
    return std::nullopt;
}

// A missing key gives an undefined value, which is neither number nor text and so reads as absent.
std::optional<qint64> lenientInt(const QJsonObject& o, const QString& key) {
    return lenientInt(o.value(key));
}

std::optional<double> lenientDouble(const QJsonObject& o, const QString& key) {
    return json::numberOrText(o.value(key));
}

namespace {

const QString kDate = QStringLiteral("date");

// A text, or a JSON number's shortest text ("120.0").
std::optional<QString> textOrNumber(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return shortestText(v.toDouble());
    return std::nullopt;
}

// An unset value writes no member at all, rather than a null.
void putDouble(QJsonObject& o, const char* key, const std::optional<double>& v) {
    if (v) o.insert(QLatin1StringView(key), *v);
}

void putInt(QJsonObject& o, const char* key, const std::optional<qint64>& v) {
    // QJsonValue holds a qint64 as an integer, so large counts keep all their digits.
    if (v) o.insert(QLatin1StringView(key), QJsonValue(*v));
}

} // namespace

// Only a value that is no object fails. An empty object reads as type "workout" with 0 minutes,
// since both members have a default.
std::optional<AdvisorWorkout> AdvisorWorkout::fromJson(const QJsonValue& v) {
    if (!v.isObject()) return std::nullopt;
    const QJsonObject o = v.toObject();
    AdvisorWorkout w;
    w.type = textOrNumber(o.value(QLatin1StringView("type"))).value_or(QStringLiteral("workout"));
    w.minutes = lenientInt(o.value(QLatin1StringView("minutes"))).value_or(0);
    return w;
}

QJsonObject AdvisorWorkout::toJson() const {
    QJsonObject o;
    o.insert(QLatin1StringView("minutes"), QJsonValue(minutes));
    o.insert(QLatin1StringView("type"), type);
    return o;
}

// An empty object gives a nutrition that is set but has neither number, and toJson() writes it
// back as {}. That differs from an absent nutrition.
std::optional<AdvisorNutrition> AdvisorNutrition::fromJson(const QJsonValue& v) {
    if (!v.isObject()) return std::nullopt;
    const QJsonObject o = v.toObject();
    return AdvisorNutrition{json::numberOrText(o.value(QLatin1StringView("kcal"))),
                            json::numberOrText(o.value(QLatin1StringView("protein")))};
}

QJsonObject AdvisorNutrition::toJson() const {
    QJsonObject o;
    putDouble(o, "kcal", kcal);
    putDouble(o, "protein", protein);
    return o;
}

namespace {

// Stores one member of a day; false when it makes the day unreadable.
bool readDayMember(AdvisorDay& d, DayField field, const QJsonValue& v) {
    switch (field) {
    case DayField::Date:
        // The date is the one member that can fail a day. Its text is not checked, so an empty one
        // passes.
        if (!v.isString()) return false;
        d.date = v.toString();
        return true;
    case DayField::SleepHours:
        // An unreadable value stores an empty optional, so afterwards it looks the same as a
        // missing member. The other number fields work alike.
        d.sleepHours = json::numberOrText(v);
        return true;
    case DayField::DeepMinutes:
        d.deepMinutes = lenientInt(v);
        return true;
    case DayField::RemMinutes:
        d.remMinutes = lenientInt(v);
        return true;
    case DayField::CoreMinutes:
        d.coreMinutes = lenientInt(v);
        return true;
    case DayField::AwakeMinutes:
        d.awakeMinutes = lenientInt(v);
        return true;
    case DayField::Hrv:
        d.hrv = json::numberOrText(v);
        return true;
    case DayField::RestingHeartRate:
        d.restingHeartRate = json::numberOrText(v);
        return true;
    case DayField::HeartRate:
        d.heartRate = json::numberOrText(v);
        return true;
    case DayField::Steps:
        d.steps = lenientInt(v);
        return true;
    case DayField::Pushes:
        d.pushes = lenientInt(v);
        return true;
    case DayField::ActiveEnergy:
        d.activeEnergy = json::numberOrText(v);
        return true;
    case DayField::Workouts:
        // Anything but an array leaves the list unset, while an empty array sets an empty list.
        // Elements that are no objects are dropped.
        if (v.isArray()) d.workouts = lossyList<AdvisorWorkout>(v.toArray(), &AdvisorWorkout::fromJson);
        return true;
    case DayField::Weight:
        d.weight = json::numberOrText(v);
        return true;
    case DayField::Bmi:
        d.bmi = json::numberOrText(v);
        return true;
    case DayField::BodyFat:
        d.bodyFat = json::numberOrText(v);
        return true;
    case DayField::BloodPressure:
        // Kept as text, so a plain number is turned into its text instead of being lost.
        d.bloodPressure = textOrNumber(v);
        return true;
    case DayField::Spo2:
        d.spo2 = json::numberOrText(v);
        return true;
    case DayField::Temperature:
        d.temperature = json::numberOrText(v);
        return true;
    case DayField::Vo2:
        d.vo2 = json::numberOrText(v);
        return true;
    case DayField::Nutrition:
        d.nutrition = AdvisorNutrition::fromJson(v);
        return true;
    }
    // The switch has no default, so a compiler can warn when a new DayField lacks a case.
    return true;
}

} // namespace

// One pass over the members (an object's keys are unique), each dispatched on
// its key: a lookup per field would search the object 21 times.
Result<AdvisorDay> AdvisorDay::fromJson(const QJsonValue& v) {
    // Serves both a date of the wrong type and a missing one. Since a false from readDayMember()
    // also ends here, a second member that can fail would need its own message.
    const auto noDate = [] {
        return Result<AdvisorDay>::failure(QStringLiteral("a day has no text \"date\""));
    };
    if (!v.isObject()) return Result<AdvisorDay>::failure(QStringLiteral("a day is not an object"));
    const QJsonObject o = v.toObject();
    AdvisorDay d;
    bool hasDate = false;
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        const auto field = dayFieldOf(QStringView(it.key()));
        // Unknown keys are passed over, so a day with extra members still reads.
        if (!field) continue;
        if (!readDayMember(d, *field, it.value())) return noDate();
        hasDate = hasDate || *field == DayField::Date;
    }
    // The flag is needed because an empty d.date could also come from an empty text in the file.
    if (!hasDate) return noDate();
    return d;
}

// Members go in in key order, so that each lands at the object's end.
QJsonObject AdvisorDay::toJson() const {
    QJsonObject o;
    putDouble(o, "activeEnergy", activeEnergy);
    putInt(o, "awakeMinutes", awakeMinutes);
    if (bloodPressure) o.insert(QLatin1StringView("bloodPressure"), *bloodPressure);
    putDouble(o, "bmi", bmi);
    putDouble(o, "bodyFat", bodyFat);
    putInt(o, "coreMinutes", coreMinutes);
    o.insert(kDate, date);
    putInt(o, "deepMinutes", deepMinutes);
    putDouble(o, "heartRate", heartRate);
    putDouble(o, "hrv", hrv);
    if (nutrition) o.insert(QLatin1StringView("nutrition"), nutrition->toJson());
    putInt(o, "pushes", pushes);
    putInt(o, "remMinutes", remMinutes);
    putDouble(o, "restingHeartRate", restingHeartRate);
    putDouble(o, "sleepHours", sleepHours);
    putDouble(o, "spo2", spo2);
    putInt(o, "steps", steps);
    putDouble(o, "temperature", temperature);
    putDouble(o, "vo2", vo2);
    putDouble(o, "weight", weight);
    // A list that is set but empty is written as [], so it reads back as set.
    if (workouts) {
        QJsonArray a;
        for (const AdvisorWorkout& w : *workouts)
            a.append(w.toJson());
        o.insert(QLatin1StringView("workouts"), a);
    }
    return o;
}

bool AdvisorDay::allFinite() const {
    const auto finite = [](const std::optional<double>& v) { return !v || std::isfinite(*v); };
    // Has to name each optional double of the day: one left out could reach
    // CompactWriter::number() as NaN or infinity, which JSON cannot express. The integers need no
    // test.
    for (const auto* v : {&sleepHours, &hrv, &restingHeartRate, &heartRate, &activeEnergy, &weight, &bmi,
                          &bodyFat, &spo2, &temperature, &vo2})
        if (!finite(*v)) return false;
    return !nutrition || (finite(nutrition->kcal) && finite(nutrition->protein));
}

namespace {

// The first bad day ends the read, and its index goes in front of the reason: a second day without
// a date gives days[1]: a day has no text "date".
Result<std::vector<AdvisorDay>> strictDays(const QJsonValue& v) {
    using R = Result<std::vector<AdvisorDay>>;
    if (!v.isArray()) return R::failure(QStringLiteral("\"days\" is not an array"));
    const QJsonArray a = v.toArray();
    std::vector<AdvisorDay> days;
    days.reserve(size_t(a.size()));
    for (qsizetype i = 0; i < a.size(); ++i) {
        auto d = AdvisorDay::fromJson(a.at(i));
        if (!d)
            return R::failure(QStringLiteral("days[") + QString::number(i) + QStringLiteral("]: ") +
                              d.error());
        days.push_back(std::move(d).value());
    }
    return days;
}

} // namespace

Result<AdvisorCorpus> AdvisorCorpus::fromJson(const QJsonValue& v) {
    using R = Result<AdvisorCorpus>;
    if (!v.isObject()) return R::failure(QStringLiteral("the corpus is not an object"));
    const QJsonObject o = v.toObject();
    AdvisorCorpus c;
    // The members are checked one after another, and the first that fails names the error. Any
    // whole number is accepted as the schema.
    const auto schema = json::strictInteger(o.value(QStringLiteral("schema")));
    if (!schema) return R::failure(QStringLiteral("\"schema\" is not a whole number"));
    c.schema = *schema;
    const QJsonValue profile = o.value(QStringLiteral("profile"));
    if (!profile.isString()) return R::failure(QStringLiteral("\"profile\" is not a text"));
    c.profile = profile.toString();
    auto days = strictDays(o.value(QStringLiteral("days")));
    if (!days) return R::failure(days.error());
    c.days = std::move(days).value();
    const QJsonValue updated = o.value(QStringLiteral("updatedAt"));
    if (!updated.isString()) return R::failure(QStringLiteral("\"updatedAt\" is not a text"));
    // Kept as it stands; whether it reads as a time shows only in updatedDate().
    c.updatedAt = updated.toString();
    return c;
}

QJsonObject AdvisorCorpus::toJson() const {
    QJsonArray a;
    for (const AdvisorDay& d : days)
        a.append(d.toJson());
    // The order given here does not matter, because QJsonObject keeps its members sorted by key.
    return QJsonObject{{QStringLiteral("schema"), QJsonValue(schema)},
                       {QStringLiteral("profile"), profile},
                       {QStringLiteral("days"), a},
                       {QStringLiteral("updatedAt"), updatedAt}};
}

namespace {

// Writes what QJsonDocument's compact form of the JSON value writes: members
// in key order (the callers name them so), numbers and texts as Qt writes them.
class CompactWriter {
public:
    QByteArray bytes;

    // One flag serves all nesting levels. Opening sets it, so the first item inside gets no comma.
    // Closing clears it, because the closed container was itself an item of the outer one: in
    // {"a":{"b":1},"c":2} the key "c" then gets its comma.
    void open(char c) {
        bytes += c;
        m_first = true;
    }
    void close(char c) {
        bytes += c;
        m_first = false;
    }
    // The name is copied without escaping, so it must be plain ASCII without quotes or
    // backslashes. The value has to be written right after it.
    void key(const char* name) {
        if (!m_first) bytes += ',';
        m_first = false;
        bytes += '"';
        bytes += name;
        bytes += "\":";
    }
    // To be called before each array item, since open() and the value writers add no comma
    // themselves.
    void element() {
        if (!m_first) bytes += ',';
        m_first = false;
    }
    void integer(qint64 n) { bytes += QByteArray::number(n); }
    // A whole double within 2^53 is held as an integer and written as one.
    void number(double d) {
        // The range test also keeps the cast to qint64 defined. 120.0 is written as 120, and 7.25
        // stays 7.25. NaN would fail both tests and be written as a word, so callers must rule it
        // out first.
        if (d == std::trunc(d) && std::fabs(d) <= 9007199254740992.0)
            bytes += QByteArray::number(qint64(d));
        else
            bytes += QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
    }
    // Printable ASCII without quote or backslash goes as it is; any other text
    // is left to Qt's own writer.
    void text(const QString& s) {
        const bool plain = std::all_of(s.begin(), s.end(), [](QChar c) {
            const char16_t u = c.unicode();
            return u >= 0x20 && u < 0x7f && u != u'"' && u != u'\\';
        });
        if (!plain) {
            // QJsonDocument takes only an array or object at its top, so the text is wrapped in an
            // array and the two brackets are cut off again.
            const QByteArray a = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
            bytes.append(a.constData() + 1, a.size() - 2);
            return;
        }
        bytes += '"';
        const qsizetype at = bytes.size();
        // Each character is below 0x7f here and takes one byte, so the final size is known. The
        // pointer must be taken after the resize, which may move the buffer.
        bytes.resize(at + s.size());
        char* out = bytes.data() + at;
        for (QChar c : s)
            *out++ = char(c.unicode());
        bytes += '"';
    }

    // The field's type picks the overload: doubles go through number(), integers through
    // integer(). An unset value writes neither key nor comma.
    void put(const char* name, const std::optional<double>& v) {
        if (!v) return;
        key(name);
        number(*v);
    }
    void put(const char* name, const std::optional<qint64>& v) {
        if (!v) return;
        key(name);
        integer(*v);
    }

private:
    // Whether the next key or element is the first in the innermost open container.
    bool m_first = true;
};

// Follows AdvisorDay::toJson() member by member. A key out of order would still be valid JSON, but
// the bytes would no longer match the compact form of toJson().
void writeDay(CompactWriter& w, const AdvisorDay& d) {
    w.open('{');
    w.put("activeEnergy", d.activeEnergy);
    w.put("awakeMinutes", d.awakeMinutes);
    if (d.bloodPressure) {
        w.key("bloodPressure");
        w.text(*d.bloodPressure);
    }
    w.put("bmi", d.bmi);
    w.put("bodyFat", d.bodyFat);
    w.put("coreMinutes", d.coreMinutes);
    w.key("date");
    w.text(d.date);
    w.put("deepMinutes", d.deepMinutes);
    w.put("heartRate", d.heartRate);
    w.put("hrv", d.hrv);
    if (d.nutrition) {
        w.key("nutrition");
        w.open('{');
        w.put("kcal", d.nutrition->kcal);
        w.put("protein", d.nutrition->protein);
        w.close('}');
    }
    w.put("pushes", d.pushes);
    w.put("remMinutes", d.remMinutes);
    w.put("restingHeartRate", d.restingHeartRate);
    w.put("sleepHours", d.sleepHours);
    w.put("spo2", d.spo2);
    w.put("steps", d.steps);
    w.put("temperature", d.temperature);
    w.put("vo2", d.vo2);
    w.put("weight", d.weight);
    if (d.workouts) {
        w.key("workouts");
        w.open('[');
        for (const AdvisorWorkout& workout : *d.workouts) {
            w.element();
            w.open('{');
            w.key("minutes");
            w.integer(workout.minutes);
            w.key("type");
            w.text(workout.type);
            w.close('}');
        }
        w.close(']');
    }
    w.close('}');
}

} // namespace

std::optional<QByteArray> AdvisorCorpus::compactJson() const {
    // Checked before anything is written, because the writer has no way to report a bad number
    // halfway.
    if (!std::all_of(days.begin(), days.end(), [](const AdvisorDay& d) { return d.allFinite(); }))
        return std::nullopt;
    CompactWriter w;
    // A guess of 600 bytes a day, so 10 days reserve 6256. It only saves regrowth; longer output
    // still fits.
    w.bytes.reserve(qsizetype(days.size()) * 600 + 256);
    w.open('{');
    // Sorted by key like the day's members: days, profile, schema, updatedAt.
    w.key("days");
    w.open('[');
    for (const AdvisorDay& d : days) {
        w.element();
        writeDay(w, d);
    }
    w.close(']');
    w.key("profile");
    w.text(profile);
    w.key("schema");
    w.integer(schema);
    w.key("updatedAt");
    w.text(updatedAt);
    w.close('}');
    // `bytes` is a member and not a local variable, so without the move it would be copied.
    return std::move(w.bytes);
}

std::optional<QDateTime> AdvisorCorpus::updatedDate() const {
    return parseInstant(updatedAt, Fraction::Refused);
}

std::optional<AdvisorCorpus::Movement> AdvisorCorpus::latestMovement() const {
    // Pointers are sorted instead of the days, which leaves the stored order alone and copies no
    // day. They are valid only while `days` is unchanged.
    std::vector<const AdvisorDay*> sorted;
    sorted.reserve(days.size());
    for (const AdvisorDay& d : days)
        sorted.push_back(&d);
    // Dates compare as text, which is time order for forms such as YYYY-MM-DD. The sort is stable
    // and read from the back, so of two days with the same date the later one in `days` wins.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const AdvisorDay* a, const AdvisorDay* b) { return a->date < b->date; });
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        const AdvisorDay& d = **it;
        // A count of 0 is still a count: a newest day with 0 steps and no pushes ends the search
        // and gives 0.
        if (!d.steps && !d.pushes) continue;
        // Pushes count only when steps are missing or 0. Steps 0 with pushes 300 gives 300 pushes,
        // but steps 50 with pushes 300 gives 50 steps. Past this line steps is set, so it can be
        // dereferenced.
        if (d.pushes && (!d.steps || *d.steps == 0)) return Movement{d.date, *d.pushes, true};
        return Movement{d.date, *d.steps, false};
    }
    return std::nullopt;
}

namespace CorpusFile {

Result<Loaded> load(const QByteArray& data) {
    using R = Result<Loaded>;
    auto parsed = json::parse(data);
    if (!parsed) return R::failure(parsed.error());
    if (!parsed->isObject()) return R::failure(QStringLiteral("the corpus file is not a JSON object"));
    const QJsonObject o = parsed->toObject();
    // Any other JSON object would read as a whole corpus without days and
    // wipe the stored ones: a file must say something of a corpus to be one.
    const auto given = [&o](const char* key) {
        const QJsonValue v = o.value(QLatin1String(key));
        return !v.isUndefined() && !v.isNull();
    };
    if (!given("type") && !given("profile") && !given("days"))
        return R::failure(QStringLiteral("the file has no \"type\", \"profile\" or \"days\""));
    Loaded out;
    const QJsonValue type = o.value(QStringLiteral("type"));
    if (!type.isUndefined() && !type.isNull() && !type.isString())
        return R::failure(QStringLiteral("\"type\" is not a text"));
    // Only the exact text "days" asks for a merge; a missing type or any other text means replace.
    out.replace = !(type.isString() && type.toString() == QStringLiteral("days"));
    // Without a profile the field stays unset, so the caller can tell that from an empty text.
    const QJsonValue profile = o.value(QStringLiteral("profile"));
    if (profile.isString())
        out.profile = profile.toString();
    else if (!profile.isUndefined() && !profile.isNull())
        return R::failure(QStringLiteral("\"profile\" is not a text"));
    const QJsonValue days = o.value(QStringLiteral("days"));
    // Missing days leave the list empty without an error, but days that are given are read
    // strictly: one bad day fails the whole file.
    if (!days.isUndefined() && !days.isNull()) {
        auto read = strictDays(days);
        if (!read) return R::failure(read.error());
        out.days = std::move(read).value();
    }
    return out;
}

} // namespace CorpusFile

} // namespace vitrel
