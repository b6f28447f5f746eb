/*
 * Turns the texts of a meal form into favourites, keeps them as a JSON array in a file, and
 * prepares them for exchange with the phone. A draft is checked field by field and refused as a
 * whole if one amount is invalid. Writing a favourite, to file, merged list or reply, goes through
 * the same object form. Reading is more lenient than entry: missing numbers become zero, and an
 * unusable element is dropped without losing the rest.
 */
#include "stores/MacFavorites.h"

#include "common/Dates.h"
#include "common/Json.h"
#include "common/JsonFileStore.h"
#include "common/Numbers.h"

#include <QJsonArray>
#include <QUuid>

#include <cmath>
#include <unordered_set>

namespace vitrel {

namespace {

// Zero is treated like absent, so the member is left out; positive() applies the same rule when
// reading.
void putPositive(QJsonObject& o, const char* key, const std::optional<double>& v) {
    if (v && *v > 0) o.insert(QLatin1String(key), *v);
}

double numberOrZero(const QJsonObject& o, const char* key) {
    return json::looseNumber(o.value(QLatin1String(key))).value_or(0.0);
}

std::optional<double> positive(const QJsonObject& o, const char* key) {
    const double v = numberOrZero(o, key);
    return v > 0 ? std::optional<double>(v) : std::nullopt;
}

// Only a string id and a non-empty string summary are required. Amounts that cannot be read fall
// back to 0, or to absent for the four optional nutrients, and a createdAt that is no string
// becomes empty.
std::optional<MacFavorite> readFavorite(const QJsonObject& o) {
    const QJsonValue id = o.value(QStringLiteral("id"));
    const QJsonValue summary = o.value(QStringLiteral("summary"));
    if (!id.isString() || !summary.isString() || summary.toString().isEmpty()) return std::nullopt;
    MacFavorite f;
    f.id = id.toString();
    f.summary = summary.toString();
    f.calories = numberOrZero(o, "calories");
    f.protein = numberOrZero(o, "protein");
    f.carbs = numberOrZero(o, "carbs");
    f.fat = numberOrZero(o, "fat");
    f.satFat = positive(o, "satFat");
    f.sodium = positive(o, "sodium");
    f.fiber = positive(o, "fiber");
    f.sugar = positive(o, "sugar");
    const QJsonValue created = o.value(QStringLiteral("createdAt"));
    f.createdAt = created.isString() ? created.toString() : QString();
    return f;
}

// An array whose every element is an object, or nothing.
std::optional<QJsonArray> objectArray(const QByteArray& bytes) {
    auto parsed = json::parse(bytes);
    if (!parsed || !parsed->isArray()) return std::nullopt;
    const QJsonArray a = parsed->toArray();
    for (const QJsonValue& v : a)
        if (!v.isObject()) return std::nullopt;
    return a;
}

QJsonArray objects(const std::vector<MacFavorite>& list) {
    QJsonArray a;
    for (const MacFavorite& f : list)
        a.append(f.object());
    return a;
}

} // namespace

QJsonObject MacFavorite::object() const {
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("summary"), summary},
                  {QStringLiteral("calories"), calories},
                  {QStringLiteral("protein"), protein},
                  {QStringLiteral("carbs"), carbs},
                  {QStringLiteral("fat"), fat},
                  {QStringLiteral("createdAt"), createdAt}};
    putPositive(o, "satFat", satFat);
    putPositive(o, "sodium", sodium);
    putPositive(o, "fiber", fiber);
    putPositive(o, "sugar", sugar);
    return o;
}

namespace MacFavorites {

// Blank and invalid are kept apart because callers treat them differently: a blank field is
// allowed, an invalid one refuses the draft. A comma counts as the decimal mark, so "1,5" is
// parsed as "1.5". Negative and non-finite numbers are invalid.
Amount amount(const QString& text) {
    QString t = text.trimmed();
    if (t.isEmpty()) return Amount::blank();
    t.replace(u',', u'.');
    const auto v = parseDouble(t);
    if (!v || !std::isfinite(*v) || *v < 0) return Amount::invalid();
    return Amount::of(*v);
}

// Grams to kilocalories: 10 protein, 20 carbs and 5 fat give 40 + 80 + 45 = 165.
double calories(double protein, double carbs, double fat) {
    return 4 * protein + 4 * carbs + 9 * fat;
}

// Gives nothing when the name is blank, a field is invalid, the calories are not finite, or the
// macros and calories are all zero.
std::optional<MacFavorite> favorite(const MacMealDraft& draft, const QDateTime& now) {
    const QString name = draft.name.trimmed();
    if (name.isEmpty()) return std::nullopt;
    // Reads one field; absent means the draft is refused.
    auto read = [](const QString& text) -> std::optional<Amount> {
        const Amount a = amount(text);
        if (a.kind == Amount::Kind::Invalid) return std::nullopt;
        return a;
    };
    const auto protein = read(draft.protein);
    if (!protein) return std::nullopt;
    const auto carbs = read(draft.carbs);
    if (!carbs) return std::nullopt;
    const auto fat = read(draft.fat);
    if (!fat) return std::nullopt;
    const auto kcal = read(draft.calories);
    if (!kcal) return std::nullopt;

    MacFavorite f;
    f.protein = protein->value;
    f.carbs = carbs->value;
    f.fat = fat->value;
    // Only a blank field is filled in from the macros; a typed 0 is kept as the person's own
    // figure.
    f.calories = kcal->kind == Amount::Kind::Blank ? calories(f.protein, f.carbs, f.fat) : kcal->value;
    // Huge macros make calories that overflow to infinity, which no store or
    // reply to the phone can hold.
    if (!std::isfinite(f.calories)) return std::nullopt;
    if (!(f.protein > 0 || f.carbs > 0 || f.fat > 0 || f.calories > 0)) return std::nullopt;

    // The two arrays are paired by index, so their order must match. Blank or 0 leaves the
    // nutrient absent, while invalid text still refuses the whole draft.
    std::optional<double>* nutrients[] = {&f.satFat, &f.sodium, &f.fiber, &f.sugar};
    const QString* texts[] = {&draft.satFat, &draft.sodium, &draft.fiber, &draft.sugar};
    for (int i = 0; i < 4; ++i) {
        const auto a = read(*texts[i]);
        if (!a) return std::nullopt;
        if (a->kind == Amount::Kind::Value && a->value > 0) *nutrients[i] = a->value;
    }
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    // The seconds alone would repeat for two favourites made within the same second; six random
    // hex digits from the UUID tell them apart.
    f.id = QStringLiteral("fav_mac_") + QString::number(now.toSecsSinceEpoch()) + QStringLiteral("_") +
           uuid.left(6);
    f.createdAt = utcStamp(now);
    f.summary = name;
    return f;
}

Loaded load(const QString& path, const Clock& clock) {
    // Only the list itself must read: a favourite that does not is left out.
    JsonFileStore<std::vector<MacFavorite>> store(path, clock, [](const QByteArray& bytes) {
        std::optional<std::vector<MacFavorite>> out;
        const auto array = objectArray(bytes);
        // An absent result marks the whole file as unreadable, unlike an empty list, which is a
        // valid result.
        if (!array) return out;
        out.emplace();
        for (const QJsonValue& v : *array)
            if (auto f = readFavorite(v.toObject())) out->push_back(std::move(*f));
        return out;
    });
    auto loaded = store.load();
    return {std::move(loaded.value), std::move(loaded.error)};
}

Result<void> save(const std::vector<MacFavorite>& list, const QString& path, const Clock& clock) {
    const auto bytes = json::writeCompact(objects(list));
    if (!bytes)
        return Result<void>::failure(QStringLiteral("Could not save ") + fileName() + QStringLiteral("."));
    return StoreFile(path, clock).write(*bytes);
}

// Puts this computer's favourites first, then the phone's, leaving out phone entries whose id is
// already used here. With none made here, the phone's text is returned unparsed and unchanged. A
// phone text that is not an array of objects adds nothing to the result.
std::optional<QString> mergedJson(const std::optional<QString>& phone, const std::vector<MacFavorite>& mac) {
    if (mac.empty()) return phone;
    std::unordered_set<QString> macIds;
    for (const MacFavorite& f : mac)
        macIds.insert(f.id);
    QJsonArray merged = objects(mac);
    if (phone) {
        if (const auto phoneObjects = objectArray(phone->toUtf8())) {
            for (const QJsonValue& v : *phoneObjects) {
                const QJsonValue id = v.toObject().value(QStringLiteral("id"));
                // A phone entry without a string id cannot be matched, so it is kept as it is.
                if (id.isString() && macIds.count(id.toString())) continue;
                merged.append(v);
            }
        }
    }
    const auto bytes = json::writeCompact(merged);
    if (!bytes) return phone;
    return QString::fromUtf8(*bytes);
}

// The reply is one compact JSON object ended by a newline. If the favourites cannot be serialised,
// a plain "ok" without them is sent instead, so the reply still goes out.
QByteArray okLine(const std::vector<MacFavorite>& favorites) {
    const QJsonObject line{{QStringLiteral("type"), QStringLiteral("ok")},
                           {QStringLiteral("favorites"), objects(favorites)}};
    const auto bytes = json::writeCompact(line);
    if (!bytes) return QByteArrayLiteral("{\"type\":\"ok\"}\n");
    return *bytes + '\n';
}

} // namespace MacFavorites

} // namespace vitrel
