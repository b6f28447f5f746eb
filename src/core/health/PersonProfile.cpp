#include "health/PersonProfile.h"

#include "common/Numbers.h"
#include "health/J.h"

namespace vitrel {

namespace {

// The mean Gregorian year.
constexpr double kSecondsPerYear = 31'556'952.0;

// The phone stores its settings as JSON texts, so a string arrives with its
// quotes: strip quotes, spaces and line feeds at both ends (nothing else).
QString settingText(const PhoneLibrary& library, const char* key) {
    const auto it = library.find(QLatin1String(key));
    if (it == library.end()) return {};
    const QString& s = it->second;
    auto strip = [](QChar c) { return c == u'"' || c == u' ' || c == u'\n'; };
    qsizetype b = 0, e = s.size();
    while (b < e && strip(s.at(b)))
        ++b;
    while (e > b && strip(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

} // namespace

std::optional<QDateTime> PersonProfile::isoDate(const QString& text) {
    return J::date(text);
}

PersonProfile PersonProfile::from(const PhoneLibrary& library, const QDateTime& today) {
    PersonProfile p;
    if (library.empty()) return p;
    // A missing key reads as the empty text, which gives nothing below.
    if (const auto born = isoDate(settingText(library, "@settings/birthDate")))
        p.age = double(born->msecsTo(today)) / 1000.0 / kSecondsPerYear;
    const QString sex = settingText(library, "@settings/gender").toLower();
    if (sex == u"male" || sex == u"female") p.sex = sex;
    p.heightCm = parseDouble(settingText(library, "@settings/userHeightCm"));
    return p;
}

} // namespace vitrel
