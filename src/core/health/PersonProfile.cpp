#include "health/PersonProfile.h"

#include "common/Days.h"

namespace vitrel {

namespace {

// The mean Gregorian year.
constexpr double kSecondsPerYear = 31'556'952.0;

} // namespace

std::optional<QDateTime> PersonProfile::isoDate(const QString& text) {
    return Days::date(text);
}

PersonProfile PersonProfile::from(const PhoneLibrary& library, const QDateTime& today) {
    if (library.empty()) return {};
    return from(PhoneSettings::read(library), today);
}

PersonProfile PersonProfile::from(const PhoneSettings& settings, const QDateTime& today) {
    PersonProfile p;
    // A missing key reads as the empty text, which gives no date.
    if (const auto born = isoDate(settings.birthDate))
        p.age = double(born->msecsTo(today)) / 1000.0 / kSecondsPerYear;
    p.sex = settings.sex;
    p.heightCm = settings.heightCm;
    return p;
}

} // namespace vitrel
