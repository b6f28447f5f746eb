/*
 * Turns the stored setting texts into one typed record. The baseline is parsed as JSON, while the
 * other settings are plain texts freed of their quotes, by `plain` for the hydration keys and by
 * `stripped` for the profile keys. The two differ: `plain` takes off one pair of quotes,
 * `stripped` takes off every quote, space and line feed at the ends. A setting that is missing or
 * does not read leaves the others untouched.
 */
#include "phone/PhoneSettings.h"

#include "common/Numbers.h"
#include "phone/PhoneRead.h"

#include <QTextBoundaryFinder>

namespace vitrel {

namespace {

using namespace PhoneRead;

// Both ends of the text are double quotes standing alone, not combined with a mark.
bool quoted(const QString& s) {
    // The length test keeps a single quote character from counting as both the opening and the
    // closing one.
    if (s.size() < 2 || !s.startsWith(u'"') || !s.endsWith(u'"')) return false;
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, s);
    // With a combining accent right after the opening quote the first boundary is at 2 or later,
    // so the text does not count as quoted.
    if (f.toNextBoundary() != 1) return false; // a mark combines with the opening quote
    f.toEnd();
    return f.toPreviousBoundary() == s.size() - 1;
}

std::optional<QString> settingOf(const PhoneLibrary& library, const QString& key) {
    const auto it = library.find(key);
    if (it == library.end()) return std::nullopt;
    return it->second;
}

// Quotes, spaces and line feeds stripped at both ends; a missing key is empty.
QString stripped(const PhoneLibrary& library, const QString& key) {
    const auto it = library.find(key);
    if (it == library.end()) return {};
    const QString& s = it->second;
    auto strip = [](QChar c) { return c == u'"' || c == u' ' || c == u'\n'; };
    // The kept part is [b, e). The second loop stops at b, so a text of nothing but quotes and
    // spaces ends empty instead of crossing over. A tab is not stripped and stops the loop.
    qsizetype b = 0, e = s.size();
    while (b < e && strip(s.at(b)))
        ++b;
    while (e > b && strip(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

NutritionBaseline baselineOf(Object o) {
    NutritionBaseline b;
    // Members come in document order and each match overwrites the field, even with nothing: a
    // dailyKcal of 2000 followed by a second one holding a text ends absent.
    for (auto [k, v] : o) {
        if (k == "dailyKcal") b.dailyKcal = num(v);
        else if (k == "proteinPct") b.proteinPct = num(v);
        else if (k == "carbsPct") b.carbsPct = num(v);
        else if (k == "fatPct") b.fatPct = num(v);
        else if (k == "netEnergyBandLow") b.netEnergyBandLow = num(v);
        else if (k == "netEnergyBandHigh") b.netEnergyBandHigh = num(v);
        else if (k == "netEnergyHidden") b.netEnergyHidden = flag(v);
        else if (k == "approach") b.approach = trimmedText(v);
        else if (k == "notes") b.notes = trimmedText(v);
        else if (k == "ifWindowStart") b.ifWindowStart = trimmedText(v);
        else if (k == "ifWindowEnd") b.ifWindowEnd = trimmedText(v);
    }
    return b;
}

} // namespace

std::optional<NutritionBaseline> NutritionBaseline::read(const QString& text, PhoneRead::Parser& parser) {
    const auto top = parser.parse(text);
    Object o;
    if (!top || top->get(o) != simdjson::SUCCESS) return std::nullopt;
    return baselineOf(o);
}

std::optional<NutritionBaseline> NutritionBaseline::read(const QString& text) {
    // A local parser is enough, as the record holds its own numbers and strings and no elements.
    PhoneRead::Parser parser;
    return read(text, parser);
}

std::optional<QString> PhoneSettings::plain(const std::optional<QString>& setting) {
    if (!setting) return std::nullopt;
    QString t = setting->trimmed();
    if (t.isEmpty()) return std::nullopt;
    // Trimming came first, so spaces inside the quotes stay: a quoted " oz " keeps its spaces and
    // is not equal to "oz".
    if (quoted(t)) t = t.mid(1, t.size() - 2);
    // Tested again because a text of just two quotes is empty only now.
    if (t.isEmpty()) return std::nullopt;
    return t;
}

PhoneSettings PhoneSettings::read(const PhoneLibrary& library, PhoneRead::Parser& parser) {
    PhoneSettings s;
    if (const auto baseline = settingOf(library, nutritionBaselineKey))
        s.nutritionBaseline = NutritionBaseline::read(*baseline, parser);
    if (const auto goal = plain(settingOf(library, hydrationGoalKey))) s.hydrationGoalMl = parseDouble(*goal);
    const auto unit = plain(settingOf(library, hydrationUnitKey));
    // The comparison is case-sensitive, so "OZ", like a missing unit, leaves this false.
    s.hydrationInOunces = unit && *unit == u"oz";
    s.birthDate = stripped(library, birthDateKey);
    const QString sex = stripped(library, genderKey).toLower();
    if (sex == u"male" || sex == u"female") s.sex = sex;
    s.heightCm = parseDouble(stripped(library, heightKey));
    return s;
}

PhoneSettings PhoneSettings::read(const PhoneLibrary& library) {
    PhoneRead::Parser parser;
    return read(library, parser);
}

} // namespace vitrel
